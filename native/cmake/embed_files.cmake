# Turns binary files into a C++ source of byte arrays, at build time, so that the
# checked-in files are the only copy of their bytes.
#   quillon_embed_files(<target> OUTPUT <file.cpp> HEADER <include> FILES <path>... FUNCTIONS <name>...)
# Each FUNCTIONS name becomes `std::span<const std::uint8_t> name()` over the
# FILES entry at the same position.

function(quillon_embed_files target)
  cmake_parse_arguments(ARG "" "OUTPUT;HEADER" "FILES;FUNCTIONS" ${ARGN})
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${ARG_OUTPUT}" "-DHEADER=${ARG_HEADER}"
            "-DFILES=${ARG_FILES}" "-DFUNCTIONS=${ARG_FUNCTIONS}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_files_run.cmake"
    DEPENDS ${ARG_FILES} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_files_run.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${ARG_OUTPUT}")
endfunction()
