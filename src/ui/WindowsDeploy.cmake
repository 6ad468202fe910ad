# The Windows install: the program with the Qt libraries and plugins it loads,
# the MinGW runtime and Qt's Russian texts, all in the install folder, which is
# the folder the installer and the portable zip hold.

install(TARGETS leafcraft RUNTIME DESTINATION .)

# Qt finds its plugins and translations below the program's folder.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/resources/qt.conf DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION plugins/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION plugins/styles)

# The C++ runtime of the MinGW-w64 compiler that built the program.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE leafcraft_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                OUTPUT_VARIABLE leafcraft_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(LEAFCRAFT_WINPTHREAD_DLL libwinpthread-1.dll
          PATHS /usr/${LEAFCRAFT_MINGW_TRIPLE}/lib NO_DEFAULT_PATH REQUIRED)
foreach(runtime ${leafcraft_libstdcxx} ${leafcraft_libgcc})
    if(NOT IS_ABSOLUTE "${runtime}" OR NOT EXISTS "${runtime}")
        message(FATAL_ERROR "The MinGW-w64 runtime library ${runtime} was not found")
    endif()
endforeach()
set(LEAFCRAFT_WINDOWS_RUNTIME ${leafcraft_libstdcxx} ${leafcraft_libgcc} ${LEAFCRAFT_WINPTHREAD_DLL}
    CACHE INTERNAL "The MinGW-w64 runtime libraries")
install(FILES ${LEAFCRAFT_WINDOWS_RUNTIME} DESTINATION .)

# Qt's own Russian texts (its standard buttons and context menus), from Debian's
# qt6-translations-l10n: the same file serves every platform.
set(LEAFCRAFT_QT_TRANSLATIONS /usr/share/qt6/translations
    CACHE PATH "The folder holding Qt's qtbase_ru.qm")
find_file(LEAFCRAFT_QTBASE_RU qtbase_ru.qm PATHS ${LEAFCRAFT_QT_TRANSLATIONS}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${LEAFCRAFT_QTBASE_RU} DESTINATION translations)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# The build runs as the install does: the programs and test programs in one
# folder with the same libraries, plugins and qt.conf beside them, so that Wine
# runs them from the build tree.
set(leafcraft_runtime_dir ${CMAKE_BINARY_DIR}/bin)
set(leafcraft_runtime_files
    ${CMAKE_CURRENT_LIST_DIR}/resources/qt.conf
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    ${LEAFCRAFT_WINDOWS_RUNTIME})
set(leafcraft_runtime_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${leafcraft_runtime_dir}/plugins/platforms
            ${leafcraft_runtime_dir}/plugins/styles ${leafcraft_runtime_dir}/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${leafcraft_runtime_files} ${leafcraft_runtime_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
            ${leafcraft_runtime_dir}/plugins/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
            ${leafcraft_runtime_dir}/plugins/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LEAFCRAFT_QTBASE_RU}
            ${leafcraft_runtime_dir}/translations)
if(TARGET Qt6::Test)
    # The test programs' own.
    list(APPEND leafcraft_runtime_commands
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::Test> ${leafcraft_runtime_dir})
endif()
if(TARGET Qt6::QOffscreenIntegrationPlugin)
    # The widget tests' platform.
    list(APPEND leafcraft_runtime_commands
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> ${leafcraft_runtime_dir}/plugins/platforms)
endif()
add_custom_target(leafcraft_windows_runtime ${leafcraft_runtime_commands} VERBATIM)
add_dependencies(leafcraft leafcraft_windows_runtime)
