# Installation of the plug-in and the host layer as a CMake package:
#   find_package(RyxOrvPlayCommands 1.0 REQUIRED)
#   target_link_libraries(my-host-command PRIVATE Ryx::OrvPlayCommands)  # brings Ryx::Host
# Headers go to <prefix>/include/ryx, libraries to <prefix>/lib, the package files to
# <prefix>/lib/cmake/RyxOrvPlayCommands.
include(CMakePackageConfigHelpers)

set(RYX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/RyxOrvPlayCommands)

install(TARGETS RyxHost RyxOrvPlayCommands
        EXPORT RyxOrvPlayCommandsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ryx)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ ${PROJECT_SOURCE_DIR}/host/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ryx COMPONENT development
        FILES_MATCHING PATTERN "*.h")
install(EXPORT RyxOrvPlayCommandsTargets
        NAMESPACE Ryx::
        DESTINATION ${RYX_PACKAGE_DIR} COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/RyxOrvPlayCommandsConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfig.cmake
                              INSTALL_DESTINATION ${RYX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfig.cmake
              ${PROJECT_BINARY_DIR}/RyxOrvPlayCommandsConfigVersion.cmake
        DESTINATION ${RYX_PACKAGE_DIR} COMPONENT development)

# pkg-config, for builds that do not use CMake:
#   c++ main.cpp $(pkg-config --cflags --libs ryx-orvplaycommands)
file(RELATIVE_PATH RYX_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/ryx-orvplaycommands.pc.in
               ${PROJECT_BINARY_DIR}/ryx-orvplaycommands.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ryx-orvplaycommands.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# A Debian package from the same rules: `cpack -G DEB` in a release build folder.
set(CPACK_PACKAGE_NAME "ryx-orvplaycommands")
set(CPACK_PACKAGE_VENDOR "RyxOrvPlay")
set(CPACK_PACKAGE_CONTACT "RyxOrvPlay maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Guided camera tours for a 3D design host: the tour plug-in, its host layer and ryx-tour")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "libdevel")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
if(RYX_BUILD_APPS)
  # ryx-tour reads model files through assimp.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libassimp5")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
