# The on-screen display's look for the native painter: the values of
# src/page_facts.json's "osd.html", which the display's page (src/osd.html)
# must declare as they are there; turned into a C++ header at configure time.
#   quillon_osd_page_tokens(<facts> <page> <header>)
# In the header, namespace osd_page holds the "dark" properties (the page's
# :root, the default theme) and the "script" constants, osd_page::light the
# "light" ones. A property `pill-bg` becomes `pill_bg`, a constant `FADE_MS`
# `fade_ms`. Values: a colour (#rrggbb, rgba(...), or the one colour of a
# longer value such as a shadow) becomes a CssColour; cubic-bezier(...) a
# CssCurve; a length in px, a time in ms or a plain number a double. Any
# other value stops the build.
include("${CMAKE_CURRENT_LIST_DIR}/page_facts.cmake")

# The C++ declaration of the property `name` with the CSS value `value`.
function(osd_token_declaration name value out)
  if(value MATCHES "rgba\\(([^)]*)\\)")
    set(result "CssColour ${name}{${CMAKE_MATCH_1}}")
  elseif(value MATCHES "^#([0-9a-fA-F][0-9a-fA-F])([0-9a-fA-F][0-9a-fA-F])([0-9a-fA-F][0-9a-fA-F])$")
    set(result "CssColour ${name}{0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}, 0x${CMAKE_MATCH_3}, 1}")
  elseif(value MATCHES "^cubic-bezier\\(([^)]*)\\)$")
    set(result "CssCurve ${name}{${CMAKE_MATCH_1}}")
  elseif(value MATCHES "^(-?[0-9]*\\.?[0-9]+)(px|ms)?$")
    set(result "double ${name} = ${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "src/page_facts.json: the painter cannot take the value `${value}`; write lengths in px and times in ms")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The body of the page's block `selector {...}`: the text up to its first `}`.
function(osd_page_block page_text selector out)
  string(FIND "${page_text}" "${selector} {" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "src/osd.html has no block `${selector} {...}` for the theme in src/page_facts.json")
  endif()
  string(SUBSTRING "${page_text}" ${start} -1 rest)
  string(FIND "${rest}" "}" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

# The declarations of one theme of the facts, after checking that the page's
# block `selector` declares each property with the same value, and no other.
function(osd_page_theme facts theme page_text selector out)
  osd_page_block("${page_text}" "${selector}" block)
  quillon_page_fact_members("${facts}" properties "osd.html" "${theme}")
  set(lines "")
  foreach(property IN LISTS properties)
    quillon_page_fact("${facts}" value "osd.html" "${theme}" "${property}")
    string(FIND "${block}" "--${property}: ${value};" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "src/osd.html and src/page_facts.json disagree: the page's `${selector}` block does not declare `--${property}: ${value};` as the file's osd.html.${theme} has it")
    endif()
    string(REPLACE "-" "_" name "${property}")
    osd_token_declaration("${name}" "${value}" declaration)
    string(APPEND lines "inline constexpr ${declaration};\n")
  endforeach()
  # The painter draws the page's look: a property the page adds is one the
  # file must gain too (a name is `--` then the name and `:` in the block).
  string(REGEX MATCHALL "--[a-z0-9-]+:" declared "${block}")
  foreach(declaration IN LISTS declared)
    string(REGEX REPLACE "^--(.*):$" "\\1" property "${declaration}")
    if(NOT property IN_LIST properties)
      message(FATAL_ERROR "src/osd.html and src/page_facts.json disagree: the page's `${selector}` block declares `--${property}`, which the file's osd.html.${theme} does not have")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(quillon_osd_page_tokens facts_file page header)
  quillon_page_facts("${facts_file}" facts)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}")
  file(READ "${page}" text)
  osd_page_theme("${facts}" dark "${text}" ":root" default_theme)
  osd_page_theme("${facts}" light "${text}" ":root[data-theme=\"light\"]" light_theme)
  quillon_page_fact_members("${facts}" constants "osd.html" script)
  set(timings "")
  foreach(constant IN LISTS constants)
    quillon_page_fact("${facts}" value "osd.html" script "${constant}")
    if(NOT constant MATCHES "^[A-Z_]+_MS$" OR NOT value MATCHES "^[0-9]+$")
      message(FATAL_ERROR "src/page_facts.json: osd.html.script.${constant} is not a NAME_MS of a whole number of milliseconds")
    endif()
    string(FIND "${text}" " ${constant} = ${value};" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "src/osd.html and src/page_facts.json disagree: the page's script does not set `${constant} = ${value};` as the file's osd.html.script has it")
    endif()
    string(TOLOWER "${constant}" name)
    string(APPEND timings "inline constexpr unsigned ${name} = ${value};\n")
  endforeach()
  file(CONFIGURE OUTPUT "${header}" @ONLY CONTENT
"// Generated from src/page_facts.json by native/cmake/osd_page_tokens.cmake:
// the on-screen display's tokens, which src/osd.html declares alike. Edit both.
#pragma once

namespace quillon {

struct CssColour {
    int r, g, b;
    double a;
};

struct CssCurve {
    double x1, y1, x2, y2;
};

namespace osd_page {

@default_theme@
@timings@
namespace light {

@light_theme@
}  // namespace light
}  // namespace osd_page
}  // namespace quillon
")
endfunction()
