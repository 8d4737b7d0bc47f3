# The facts that the pages and the native program share, kept once in
# src/page_facts.json and read from there by the build (an edit of the file
# configures again). A page keeps carrying its own copy of each fact, because
# it runs as it is (the browser tests serve src/ unprocessed, and the program
# packs the pages byte for byte); the build checks that every page says what
# the file says, and stops with the fact that differs rather than read the
# page's code.
#
#   "osd.html": "dark"   the on-screen display's :root custom properties
#                        (the default theme), as `name: CSS value`
#               "light"  those of its :root[data-theme="light"] block
#               "script" its script's timing constants, NAME_MS: number
#   "bridge.js": "windowToken"  the placeholder the host replaces with each
#                        page's window token
#
#   quillon_page_facts(<facts file> <var>)  reads the file into <var>
#   quillon_page_fact(<facts> <var> <key>...)  one value, or a stop naming it
#   quillon_page_fact_members(<facts> <var> <key>...)  the names of an object
#   quillon_bridge_window_token(<facts file> <script> <var>)  the placeholder

function(quillon_page_facts file out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(READ "${file}" text)
  string(JSON _ ERROR_VARIABLE error TYPE "${text}")
  if(error)
    message(FATAL_ERROR "src/page_facts.json is not JSON: ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(quillon_page_fact facts out)
  string(JSON value ERROR_VARIABLE error GET "${facts}" ${ARGN})
  if(error)
    list(JOIN ARGN "." path)
    message(FATAL_ERROR "src/page_facts.json has no `${path}`: ${error}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(quillon_page_fact_members facts out)
  string(JSON count ERROR_VARIABLE error LENGTH "${facts}" ${ARGN})
  if(error)
    list(JOIN ARGN "." path)
    message(FATAL_ERROR "src/page_facts.json has no object `${path}`: ${error}")
  endif()
  set(members "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON member MEMBER "${facts}" ${ARGN} ${index})
      list(APPEND members "${member}")
    endforeach()
  endif()
  set(${out} "${members}" PARENT_SCOPE)
endfunction()

# The bridge's window-token placeholder, after checking that the script
# carries it exactly once (the host replaces the first).
#   quillon_bridge_window_token(<facts file> <script> <var>)
function(quillon_bridge_window_token facts_file script out)
  quillon_page_facts("${facts_file}" facts)
  quillon_page_fact("${facts}" token "bridge.js" windowToken)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${script}")
  file(READ "${script}" text)
  string(FIND "${text}" "${token}" first)
  string(FIND "${text}" "${token}" last REVERSE)
  if(token STREQUAL "" OR first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "src/bridge.js and src/page_facts.json disagree: the script must carry the file's bridge.js.windowToken `${token}` exactly once")
  endif()
  set(${out} "${token}" PARENT_SCOPE)
endfunction()
