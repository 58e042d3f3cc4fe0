# harkenwire_tests(DIR <dir> LIBS <libs...> [ONLY <regex>] [EXCLUDE <regex>] [LABELS <labels...>]
#                  [ENV <k=v...>])
# Makes one test executable per *_test.cpp in DIR (of those, only the files matching ONLY, and
# none matching EXCLUDE), linked with LIBS and GoogleTest, and registers it with ctest under the
# file's base name. A file named *_gui_test.cpp gets the window layer's
# test main (gui_test_main), which prepares the window system first; on Linux it runs offscreen.
# The others get platform/testing/test_main.cpp, which prepares the process as the program does.
#
# Tests of one system only are named *_posix_test.cpp or *_windows_test.cpp, beside their twin.
# In the Windows build every test runs under Wine (the cross-compiling emulator), in one prefix
# inside the build folder that the wine_prefix fixture makes before the first test.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(HARKENWIRE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  get_filename_component(wine_folder ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
  find_program(HARKENWIRE_WINESERVER NAMES wineserver64 wineserver PATHS ${wine_folder} /usr/lib/wine
               NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  add_test(NAME wine_prefix
           COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                   -DWINESERVER=${HARKENWIRE_WINESERVER} -DPREFIX=${HARKENWIRE_WINE_PREFIX}
                   -P ${CMAKE_SOURCE_DIR}/cmake/WinePrefix.cmake)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
  set(HARKENWIRE_TEST_ENV WINEPREFIX=${HARKENWIRE_WINE_PREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml=)
  # Every test runs with one virtual X display for the whole run, made by the x_display fixture:
  # Wine starts the prefix's desktop with the display of the first program that needs one (any
  # program that loads user32), and a desktop without a display makes no windows for anyone.
  # The window tests take the display one at a time, since keys go to the window in front.
  set(HARKENWIRE_X_DISPLAY ${CMAKE_SOURCE_DIR}/platform/gui/win32/testing/x_display.sh)
  set(HARKENWIRE_X_STATE ${CMAKE_BINARY_DIR}/x-display)
  add_test(NAME x_display_start COMMAND sh ${HARKENWIRE_X_DISPLAY} start ${HARKENWIRE_X_STATE})
  set_tests_properties(x_display_start PROPERTIES FIXTURES_SETUP x_display TIMEOUT 60)
  add_test(NAME x_display_stop COMMAND sh ${HARKENWIRE_X_DISPLAY} stop ${HARKENWIRE_X_STATE})
  set_tests_properties(x_display_stop PROPERTIES FIXTURES_CLEANUP x_display)
else()
  set(HARKENWIRE_TEST_ENV)
endif()

function(harkenwire_tests)
  cmake_parse_arguments(T "" "DIR;ONLY;EXCLUDE" "LIBS;LABELS;ENV;EXTRA" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${T_DIR}/*_test.cpp")
  if(T_ONLY)
    list(FILTER test_sources INCLUDE REGEX "${T_ONLY}")
  endif()
  if(T_EXCLUDE)
    list(FILTER test_sources EXCLUDE REGEX "${T_EXCLUDE}")
  endif()
  if(WIN32)
    list(FILTER test_sources EXCLUDE REGEX "_posix_test\\.cpp$")
  else()
    list(FILTER test_sources EXCLUDE REGEX "_windows_test\\.cpp$")
  endif()
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source} ${T_EXTRA})
    if(name MATCHES "_gui_test$")
      target_link_libraries(${name} PRIVATE ${T_LIBS} gui_test_main GTest::gtest)
      if(WIN32)
        set(env ${T_ENV})
      else()
        # Qt's font set-up leaks inside fontconfig, which is none of ours.
        set(env QT_QPA_PLATFORM=offscreen
            LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/platform/gui/qt/testing/lsan.supp ${T_ENV})
      endif()
    else()
      target_link_libraries(${name} PRIVATE ${T_LIBS} test_main)
      set(env ${T_ENV})
    endif()
    if(HARKENWIRE_X_DISPLAY)
      add_test(NAME ${name}
               COMMAND sh ${HARKENWIRE_X_DISPLAY} run ${HARKENWIRE_X_STATE}
                       ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED x_display)
      if(name MATCHES "_gui_test$")
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x_display)
      endif()
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    list(PREPEND env ${HARKENWIRE_TEST_ENV})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "${env}"
                         LABELS "unit;${T_LABELS}")
    if(HARKENWIRE_WINE_PREFIX)
      set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
    endif()
  endforeach()
endfunction()
