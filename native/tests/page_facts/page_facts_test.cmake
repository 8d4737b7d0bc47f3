# The build's check that the pages say what src/page_facts.json says: a table
# of edits of the pages, each checked in a child CMake (a refusal ends it), and
# what the check answers.
#   cmake -DCMAKE_DIR=<native/cmake> -DPAGES=<src> -DWORK=<scratch dir> -P page_facts_test.cmake
# A child run: -DCHECK=osd|bridge -DFACTS=<file> -DPAGE=<file> -DOUT=<file>.
cmake_minimum_required(VERSION 3.25)

if(DEFINED CHECK)
  if(CHECK STREQUAL "osd")
    include("${CMAKE_DIR}/osd_page_tokens.cmake")
    quillon_osd_page_tokens("${FACTS}" "${PAGE}" "${OUT}")
  else()
    include("${CMAKE_DIR}/page_facts.cmake")
    quillon_bridge_window_token("${FACTS}" "${PAGE}" token)
    file(WRITE "${OUT}" "${token}")
  endif()
  return()
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(READ "${PAGES}/osd.html" osd_page)
file(READ "${PAGES}/bridge.js" bridge_script)
file(READ "${PAGES}/page_facts.json" facts)

# expect(<name> osd|bridge <page text> <facts text> <"" for accepted, else a
# part of the refusal>)
function(expect name check page facts refusal)
  file(WRITE "${WORK}/${name}.page" "${page}")
  file(WRITE "${WORK}/${name}.json" "${facts}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DCHECK=${check} "-DCMAKE_DIR=${CMAKE_DIR}"
      "-DFACTS=${WORK}/${name}.json" "-DPAGE=${WORK}/${name}.page" "-DOUT=${WORK}/${name}.out"
      -P "${CMAKE_CURRENT_LIST_FILE}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  if(refusal STREQUAL "")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: refused, expected accepted: ${error}")
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${name}: accepted, expected refused with `${refusal}`")
  else()
    string(FIND "${error}" "${refusal}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: refused with `${error}`, expected `${refusal}`")
    endif()
  endif()
endfunction()

# replace(<var> <from> <to> <text>): <text> with its one <from> replaced.
function(replace out from to text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the test's edit `${from}` no longer applies to the pages")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

expect(osd_as_is osd "${osd_page}" "${facts}" "")
# How the script spells its constants is its own business.
replace(page "var VISIBLE_MS = 1100;" "const VISIBLE_MS = 1100;" "${osd_page}")
expect(osd_const osd "${page}" "${facts}" "")

replace(page "FADE_MS = 380;" "FADE_MS = 390;" "${osd_page}")
expect(osd_timing osd "${page}" "${facts}" "does not set `FADE_MS = 380;`")
replace(page "--accent: #638cff;" "--accent: #638cfe;" "${osd_page}")
expect(osd_dark osd "${page}" "${facts}" "`:root` block does not declare `--accent: #638cff;`")
replace(page "--accent: #3b69e6;" "--accent: #638cff;" "${osd_page}")
expect(osd_light osd "${page}" "${facts}" "block does not declare `--accent: #3b69e6;` as the file's osd.html.light")
replace(page "--flip: 460ms;" "--flip: 460ms;\n  --spin: 1px;" "${osd_page}")
expect(osd_more osd "${page}" "${facts}" "declares `--spin`, which the file's osd.html.dark does not have")
replace(page ":root[data-theme=\"light\"] {" ":root[data-theme=light] {" "${osd_page}")
expect(osd_no_block osd "${page}" "${facts}" "has no block `:root[data-theme=\"light\"] {...}`")
replace(json "\"flip\": \"460ms\"" "\"flip\": \"0.46s\"" "${facts}")
replace(page "--flip: 460ms;" "--flip: 0.46s;" "${osd_page}")
expect(osd_seconds osd "${page}" "${json}" "cannot take the value `0.46s`")
replace(json "\"script\"" "\"scripts\"" "${facts}")
expect(osd_no_script osd "${osd_page}" "${json}" "has no object `osd.html.script`")
expect(osd_not_json osd "${osd_page}" "{ \"osd.html\": " "src/page_facts.json is not JSON")

expect(bridge_as_is bridge "${bridge_script}" "${facts}" "")
file(READ "${WORK}/bridge_as_is.out" token)
if(NOT token STREQUAL "@QUILLON_WINDOW_TOKEN@")
  message(SEND_ERROR "bridge_as_is: the placeholder is `${token}`")
endif()
replace(script "\"@QUILLON_WINDOW_TOKEN@\"" "\"@QUILLON_TOKEN@\"" "${bridge_script}")
expect(bridge_other bridge "${script}" "${facts}" "carry the file's bridge.js.windowToken `@QUILLON_WINDOW_TOKEN@` exactly once")
expect(bridge_twice bridge "${bridge_script}\n// @QUILLON_WINDOW_TOKEN@\n" "${facts}" "exactly once")
