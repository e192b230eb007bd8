# The README names the package file, with the version, in one place; that
# version must be the build's (project(Tolvan VERSION ...)).
#   cmake -DREADME=README.md -DVERSION=1.5 -P readme_version.cmake
file(READ "${README}" text)
string(REGEX MATCHALL "tolvan_[0-9][0-9.]*-1_" named "${text}")
list(LENGTH named count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the README names the package file ${count} times: ${named}")
endif()
if(NOT named STREQUAL "tolvan_${VERSION}-1_")
  message(FATAL_ERROR "the README names ${named}, the build makes tolvan_${VERSION}-1_")
endif()
message(STATUS "the README names tolvan_${VERSION}-1_")
