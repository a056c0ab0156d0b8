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
