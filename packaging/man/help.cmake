# cmake -DMAN=PAGE.1.scd -DOUT=FILE.cpp -DHEADER=HEADER.h -DVARIABLE=NAME -P help.cmake
#
# Writes a command's --help text from its manual page, so that the two cannot drift: the
# synopsis as the usage line (a second form as an "  or:  " line), the page's one-line
# summary, then the sections TARGETS, OPTIONS and EXIT STATUS as they stand in the page,
# with scdoc's markup taken off. The page's lines are kept as they are wrapped there; a
# definition's text (a line indented by a tab) is indented by six spaces, every other line by
# two, and no line may pass 80 columns.

cmake_minimum_required(VERSION 3.25)

file(READ "${MAN}" page)
set(kept_sections "TARGETS" "OPTIONS" "EXIT STATUS")

# scdoc's markup: *bold* and _underline_ (an underscore inside a word stays).
function(plain_text line out)
  string(REPLACE "*" "" line "${line}")
  string(REGEX REPLACE "(^|[^A-Za-z0-9])_" "\\1" line "${line}")
  string(REGEX REPLACE "([A-Za-z0-9])_([^A-Za-z0-9]|$)" "\\1\\2" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# A help line fits 80 columns and holds nothing this script does not take off or keep as it
# is: no escape, no literal block, no end of the raw string it goes into.
function(check_line line)
  string(LENGTH "${line}" columns)
  if(columns GREATER 80)
    message(FATAL_ERROR "${MAN}: this help line is longer than 80 columns:\n${line}")
  endif()
  if(line MATCHES "[\\]|```|[)]help\"")
    message(FATAL_ERROR "${MAN}: this help line holds markup the help cannot show:\n${line}")
  endif()
endfunction()

set(section "")
set(usage "")
set(summary "")
set(body "")
# The page line by line; lines are cut out by hand, as a CMake list would split them at
# every semicolon.
while(NOT page STREQUAL "")
  string(FIND "${page}" "\n" end)
  if(end EQUAL -1)
    set(line "${page}")
    set(page "")
  else()
    string(SUBSTRING "${page}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${page}" ${next} -1 page)
  endif()
  if(line MATCHES "^# (.*)$")
    set(section "${CMAKE_MATCH_1}")
    if(section IN_LIST kept_sections)
      string(REGEX REPLACE "\n+$" "\n" body "${body}")
      string(APPEND body "\n${section}\n")
    endif()
    continue()
  endif()
  if(line STREQUAL "")
    # A blank line parts two entries or paragraphs; the heading has none after it.
    if(section IN_LIST kept_sections AND NOT body MATCHES "(^|\n)[A-Z ]+\n$")
      string(APPEND body "\n")
    endif()
    continue()
  endif()
  plain_text("${line}" line)
  if(section STREQUAL "NAME")
    string(REGEX REPLACE "^[^ ]+ - " "" line "${line}")
    string(SUBSTRING "${line}" 0 1 first)
    string(TOUPPER "${first}" first)
    string(SUBSTRING "${line}" 1 -1 rest)
    set(summary "${first}${rest}.")
  elseif(section STREQUAL "SYNOPSIS" AND usage STREQUAL "")
    set(usage "Usage: ${line}")
    check_line("${usage}")
  elseif(section STREQUAL "SYNOPSIS")
    check_line("  or:  ${line}")
    string(APPEND usage "\n  or:  ${line}")
  elseif(section IN_LIST kept_sections)
    if(line MATCHES "^\t(.*)$")
      set(line "      ${CMAKE_MATCH_1}")
    else()
      set(line "  ${line}")
    endif()
    check_line("${line}")
    string(APPEND body "${line}\n")
  endif()
endwhile()
string(REGEX REPLACE "\n+$" "\n" body "${body}")
if(usage STREQUAL "" OR summary STREQUAL "")
  message(FATAL_ERROR "${MAN}: no NAME or SYNOPSIS")
endif()
check_line("${summary}")
set(help "${usage}\n${summary}\n${body}")

get_filename_component(page_name "${MAN}" NAME)
file(WRITE "${OUT}"
  "// Made by packaging/man/help.cmake from ${page_name}; edit the manual page, not this file.\n"
  "#include \"${HEADER}\"\n\n"
  "const char* const ${VARIABLE} = R\"help(${help})help\";\n")
