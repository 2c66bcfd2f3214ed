# cmake -DENTREE=<file.js> -DSORTIE=<file.hpp> -DNOM=<constant> -P embarquer_script.cmake
# Writes a header holding the script as a raw string constant.
file(READ "${ENTREE}" SCRIPT)
string(FIND "${SCRIPT}" ")SCRIPT\"" FIN)
if(NOT FIN EQUAL -1)
  message(FATAL_ERROR "${ENTREE} holds the raw string's closing sequence")
endif()
file(WRITE "${SORTIE}.tmp"
  "// Generated from ${ENTREE}. Do not edit.\n#pragma once\n#include <string_view>\n"
  "inline constexpr std::string_view ${NOM} = R\"SCRIPT(${SCRIPT})SCRIPT\";\n")
file(COPY_FILE "${SORTIE}.tmp" "${SORTIE}" ONLY_IF_DIFFERENT)
file(REMOVE "${SORTIE}.tmp")
