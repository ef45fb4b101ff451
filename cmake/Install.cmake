# The Help menu opens the guide from beside the program, so the two get a folder of their own and bin/ gets a link.
include(GNUInstallDirs)

configure_file(docs/guide.md qeb-guide.md COPYONLY)
file(COPY docs/images DESTINATION ${PROJECT_BINARY_DIR})

set(program_folder ${CMAKE_INSTALL_LIBEXECDIR}/qeb)
install(TARGETS qeb DESTINATION ${program_folder})
install(FILES docs/guide.md DESTINATION ${program_folder} RENAME qeb-guide.md)
install(DIRECTORY docs/images DESTINATION ${program_folder})
install(FILES packaging/qeb.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

cmake_path(RELATIVE_PATH program_folder BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE from_bin)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/launcher)
file(CREATE_LINK ${from_bin}/qeb ${PROJECT_BINARY_DIR}/launcher/qeb SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/launcher/qeb DESTINATION ${CMAKE_INSTALL_BINDIR})
