# The hardening Debian builds its packages with: checked string and memory functions (_FORTIFY_SOURCE, which needs
# optimisation), stack protection, and read-only relocations bound at start (relro, bindnow); position-independent
# executables are the compiler's default here. Off under the sanitizers, which bring their own checks, and for
# builds without optimisation.
option(FLOEPLAY_HARDENING "Build with _FORTIFY_SOURCE, stack protection, relro and bindnow" ON)
if(FLOEPLAY_HARDENING AND NOT FLOEPLAY_SANITIZE AND NOT FLOEPLAY_FUZZ AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
