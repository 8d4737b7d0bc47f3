# The on-screen display's look, declared once in its page (src/osd.html) and
# read from there by the native painter: this turns the page's custom
# properties and its script's *_MS constants into a C++ header, at configure
# time (an edit of the page configures again).
#   quillon_osd_page_tokens(<page> <header>)
# In the header, namespace osd_page holds the page's :root properties (the
# default theme, dark) and the script's constants, osd_page::light the light
# theme's. A property `--pill-bg` becomes `pill_bg`. Values: a colour
# (#rrggbb, rgba(...), or the one colour of a longer value such as a shadow)
# becomes a CssColour; cubic-bezier(...) a CssCurve; a length in px, a time
# in ms or a plain number a double. Any other value stops the build.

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
    message(FATAL_ERROR "osd.html: the painter cannot take the value `${value}`; write lengths in px and times in ms")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The declarations of one `selector { ... }` block of the page's style sheet.
function(osd_token_block page_text selector_regex out)
  if(NOT page_text MATCHES "${selector_regex} \\{([^}]*)\\}")
    message(FATAL_ERROR "osd.html has no block matching `${selector_regex}`")
  endif()
  string(REGEX MATCHALL "--[a-z0-9-]+: [^;]+" properties "${CMAKE_MATCH_1}")
  set(lines "")
  foreach(property IN LISTS properties)
    string(REGEX MATCH "^--([a-z0-9-]+): (.+)$" _ "${property}")
    string(REPLACE "-" "_" name "${CMAKE_MATCH_1}")
    osd_token_declaration("${name}" "${CMAKE_MATCH_2}" declaration)
    string(APPEND lines "inline constexpr ${declaration};\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(quillon_osd_page_tokens page header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}")
  file(READ "${page}" text)
  osd_token_block("${text}" ":root" default_theme)
  osd_token_block("${text}" ":root\\[data-theme=\"light\"\\]" light_theme)
  string(REGEX MATCHALL "var [A-Z_]+_MS = [0-9]+" constants "${text}")
  if(NOT constants)
    message(FATAL_ERROR "osd.html declares no `var NAME_MS = <number>;`")
  endif()
  set(timings "")
  foreach(constant IN LISTS constants)
    string(REGEX MATCH "^var ([A-Z_]+) = ([0-9]+)$" _ "${constant}")
    string(TOLOWER "${CMAKE_MATCH_1}" name)
    string(APPEND timings "inline constexpr unsigned ${name} = ${CMAKE_MATCH_2};\n")
  endforeach()
  file(CONFIGURE OUTPUT "${header}" @ONLY CONTENT
"// Generated from src/osd.html by native/cmake/osd_page_tokens.cmake: the
// on-screen display's tokens as its page declares them. Edit the page.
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
