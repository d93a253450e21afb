# Read by cpack before it makes the package: a package needs a real maintainer (FLOEPLAY_MAINTAINER, or DEBFULLNAME
# and DEBEMAIL when the build was configured).
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "The package needs its maintainer: configure with -DFLOEPLAY_MAINTAINER=\"Name <address>\" "
                      "(or set DEBFULLNAME and DEBEMAIL), not \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\"")
endif()
