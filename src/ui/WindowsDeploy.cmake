# The Windows install: the program with the Qt libraries and plugins it loads,
# the MinGW-w64 runtime and Qt's Russian texts, all in the install folder, which
# is the folder the installer and the portable zip hold. The build folder of the
# programs gets the same files, so that Wine runs them from the build tree.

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

# Qt's own Russian texts (its standard buttons and context menus), from Debian's
# qt6-translations-l10n: the same file serves every platform.
set(LEAFCRAFT_QT_TRANSLATIONS /usr/share/qt6/translations
    CACHE PATH "The folder holding Qt's qtbase_ru.qm")
find_file(LEAFCRAFT_QTBASE_RU qtbase_ru.qm PATHS ${LEAFCRAFT_QT_TRANSLATIONS}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# What goes beside the program, and into which folder below it. qt.conf points
# Qt at its plugins and translations there.
set(leafcraft_beside_program
    ${CMAKE_CURRENT_LIST_DIR}/resources/qt.conf
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    ${leafcraft_libstdcxx} ${leafcraft_libgcc} ${LEAFCRAFT_WINPTHREAD_DLL})
set(leafcraft_platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(leafcraft_styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
set(leafcraft_translations ${LEAFCRAFT_QTBASE_RU})

install(TARGETS leafcraft RUNTIME DESTINATION .)
install(FILES ${leafcraft_beside_program} DESTINATION .)
install(FILES ${leafcraft_platforms} DESTINATION plugins/platforms)
install(FILES ${leafcraft_styles} DESTINATION plugins/styles)
install(FILES ${leafcraft_translations} DESTINATION translations)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
# The libraries come with their symbol tables and debugging sections, which nothing loads: the
# install strips them, as CPACK_STRIP_FILES strips the program (60 MB installed, 25 MB stripped).
# The build tree keeps them whole, for the debugger.
install(CODE "
    file(GLOB_RECURSE leafcraft_dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
    foreach(dll IN LISTS leafcraft_dlls)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")

# The build tree: the same files, and the test programs' own Qt library.
if(TARGET Qt6::Test)
    list(APPEND leafcraft_beside_program $<TARGET_FILE:Qt6::Test>)
endif()
set(leafcraft_runtime_dir ${CMAKE_BINARY_DIR}/bin)
set(leafcraft_runtime_commands)
foreach(part beside_program platforms styles translations)
    if(part STREQUAL beside_program)
        set(folder ${leafcraft_runtime_dir})
    elseif(part STREQUAL translations)
        set(folder ${leafcraft_runtime_dir}/translations)
    else()
        set(folder ${leafcraft_runtime_dir}/plugins/${part})
    endif()
    list(APPEND leafcraft_runtime_commands
         COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${leafcraft_${part}} ${folder})
endforeach()
add_custom_target(leafcraft_windows_runtime ${leafcraft_runtime_commands} VERBATIM)
add_dependencies(leafcraft leafcraft_windows_runtime)
