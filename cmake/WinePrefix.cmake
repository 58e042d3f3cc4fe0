# Makes the Wine prefix that the Windows tests run in, once per build folder: a run of
# `cmake -DWINE=<loader> -DPREFIX=<folder> -P WinePrefix.cmake`, which the tests need as their
# ctest fixture. Mono and Gecko are not wanted (nothing here uses .NET or HTML), and asking
# for them would only cost time.
if(EXISTS ${PREFIX}/system.reg)
  return()
endif()
string(TIMESTAMP started "%s")
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
execute_process(COMMAND ${WINE} wineboot -i RESULT_VARIABLE failed)
# The build asks for Windows 10 (_WIN32_WINNT); a new prefix says Windows 7 otherwise.
if(NOT failed)
  execute_process(COMMAND ${WINE} winecfg -v win10 RESULT_VARIABLE failed)
endif()
# wineboot returns once the prefix is written; wineserver then flushes the registry.
execute_process(COMMAND ${WINESERVER} -w)
if(failed OR NOT EXISTS ${PREFIX}/system.reg)
  message(FATAL_ERROR "wineboot could not make the Wine prefix ${PREFIX}")
endif()
string(TIMESTAMP ended "%s")
math(EXPR seconds "${ended} - ${started}")
message(STATUS "Wine prefix made in ${seconds} s: ${PREFIX}")
