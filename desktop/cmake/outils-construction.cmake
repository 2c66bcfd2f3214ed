# outil_de_construction(<target> <VARIABLE> SOURCES <files…> LIENS <libraries…>)
# A program the build runs to make sources. A cross build cannot run what it builds: it is
# given the build machine's own program as the cache entry <VARIABLE> (cmake/windows.cmake
# passes them). Otherwise <target> is built here. Either way <VARIABLE>_COMMANDE names what
# to run and to depend on.
function(outil_de_construction cible variable)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;LIENS")
  if(CMAKE_CROSSCOMPILING)
    set(${variable} "" CACHE FILEPATH "${cible} built for the build machine")
    if(NOT EXISTS "${${variable}}")
      message(FATAL_ERROR "a cross build needs ${variable} (the build machine's ${cible})")
    endif()
    set(commande ${${variable}})
  else()
    add_executable(${cible} ${ARG_SOURCES})
    target_link_libraries(${cible} PRIVATE ${ARG_LIENS})
    set(commande ${cible})
  endif()
  set(${variable}_COMMANDE ${commande} CACHE INTERNAL "")
endfunction()
