# floeplay_layer(<name> DIR <folder> [EXCLUDE <regex>] [DEPS <targets>...] [DEFINES <private defs>...]
#                [SYSTEM_INCLUDES <dirs>...])
# One static library per layer, made of every .cpp under its folder (recursively). A layer with no sources yet is
# an interface library, so the layers above can already link it.
function(floeplay_layer name)
  cmake_parse_arguments(L "" "DIR;EXCLUDE" "DEPS;DEFINES;SYSTEM_INCLUDES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${L_DIR}/*.cpp" "${L_DIR}/*.c")
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    set_property(GLOBAL APPEND PROPERTY FLOEPLAY_LAYER_LIBRARIES ${name})  # for the whole-archive link check
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    target_compile_definitions(${name} PRIVATE ${L_DEFINES})
    target_include_directories(${name} SYSTEM PRIVATE ${L_SYSTEM_INCLUDES})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# floeplay_tests(<layer> DEPS <targets>...): one GoogleTest executable per folder of tests/.
function(floeplay_tests layer)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe floeplay_tests_${layer})
  add_executable(${exe} ${sources})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE FLOEPLAY_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                            FLOEPLAY_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "FLOEPLAY_NONINTERACTIVE=1")
endfunction()
