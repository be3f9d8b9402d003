# Install rules, the exported CMake package (find_package(erp) gives
# erp::platform) and the pkg-config file erp.pc. The installed tree is
# relocatable: `cmake --install <build> --prefix <dir>` may put it anywhere.
include(CMakePackageConfigHelpers)

set(ERP_INSTALL_DELIVERABLE_DIR ${CMAKE_INSTALL_LIBDIR}/erp)
set(ERP_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/erp)
set(ERP_DELIVERABLES Tessaly Kernwal Brisel Velmora Gantor Hodrin Ardune Quiran)

# Each installed binary finds the platform library relative to itself.
file(RELATIVE_PATH ERP_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(erp PROPERTIES INSTALL_RPATH "$ORIGIN/${ERP_BIN_TO_LIB}")
set_target_properties(${ERP_DELIVERABLES} PROPERTIES INSTALL_RPATH "$ORIGIN/..")

install(TARGETS erp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS erp_platform EXPORT erpTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/erp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(TARGETS ${ERP_DELIVERABLES} LIBRARY DESTINATION ${ERP_INSTALL_DELIVERABLE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/schema/tables.schema DESTINATION ${CMAKE_INSTALL_DATADIR}/erp)

install(EXPORT erpTargets NAMESPACE erp:: DESTINATION ${ERP_INSTALL_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/erpConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/erpConfig.cmake INSTALL_DESTINATION ${ERP_INSTALL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/erpConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/erpConfig.cmake ${PROJECT_BINARY_DIR}/erpConfigVersion.cmake
        DESTINATION ${ERP_INSTALL_CMAKE_DIR})

# erp.pc names its prefix relative to its own folder, so that it holds
# wherever the tree is installed.
file(RELATIVE_PATH ERP_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ERP_PC_TO_PREFIX "${ERP_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/erp.pc.in ${PROJECT_BINARY_DIR}/erp.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/erp.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
