# Makes the Debian package with CPack into a fresh folder and checks its control data and its
# contents with dpkg-deb; installing it is left to a person (it changes the machine).
# Run: cmake -DBUILD=<build folder> -DOUT=<empty folder> -DVERSION=<project version> [-DGUI=ON]
#      -P tests/install/CheckDebianPackage.cmake
foreach(v BUILD OUT VERSION)
  if(NOT ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message("SKIPPED: dpkg-deb or dpkg-shlibdeps is not installed (package dpkg-dev)")
  return()
endif()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
get_filename_component(cmake_dir ${CMAKE_COMMAND} DIRECTORY)
execute_process(COMMAND ${cmake_dir}/cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${OUT}/*.deb)
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}), packages: ${debs}\n${out}\n${err}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT debs STREQUAL "${OUT}/tervako_${VERSION}_${arch}.deb")
  message(FATAL_ERROR "the package is ${debs}, not tervako_${VERSION}_${arch}.deb")
endif()

set(faults "")
foreach(field Package Version Architecture Depends Section Description)
  execute_process(COMMAND ${DPKG_DEB} -f ${debs} ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${field} "${value}")
endforeach()
if(NOT Package STREQUAL "tervako" OR NOT Version STREQUAL "${VERSION}" OR NOT Architecture STREQUAL
                                                                          "${arch}")
  list(APPEND faults "control: Package ${Package}, Version ${Version}, Architecture ${Architecture}")
endif()
set(needed libc6 libstdc\\+\\+6)
if(GUI)
  # The Qt libraries come from the executables; the platform plugins are named by the build.
  list(APPEND needed libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins)
endif()
foreach(dependency IN LISTS needed)
  if(NOT Depends MATCHES "(^|, )${dependency}( |,|$)")
    list(APPEND faults "Depends lacks ${dependency}: ${Depends}")
  endif()
endforeach()
if(NOT Description MATCHES "^off-line analysis of recorded sweeps\n ")
  list(APPEND faults "Description: ${Description}")
endif()

execute_process(COMMAND ${DPKG_DEB} -c ${debs} OUTPUT_VARIABLE listing)
set(files ./usr/bin/tervako-batch ./usr/share/man/man1/tervako-batch.1
          ./usr/share/doc/tervako/copyright)
if(GUI)
  list(APPEND files ./usr/bin/tervako ./usr/share/applications/org.tervako.Tervako.desktop
       ./usr/share/metainfo/org.tervako.Tervako.metainfo.xml
       ./usr/share/icons/hicolor/48x48/apps/tervako.png
       ./usr/share/icons/hicolor/scalable/apps/tervako.svg ./usr/share/doc/tervako/help/index.html)
endif()
foreach(f IN LISTS files)
  string(FIND "${listing}" " ${f}\n" at)
  if(at EQUAL -1)
    list(APPEND faults "the package does not hold ${f}")
  endif()
endforeach()
# Everything goes below /usr: nothing of the build or of /usr/local.
string(REGEX MATCHALL " \\./[^\n]*" paths "${listing}")
foreach(p IN LISTS paths)
  if(NOT p MATCHES "^ \\./(usr/.*)?$" OR p MATCHES "^ \\./usr/local")
    list(APPEND faults "the package holds ${p}")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message("${debs}: ${Depends}")
