# cmake -DPROGRAM=<lorvo-client> -DVERSION=<x.y.z> -DOUT=<lorvo-client.1> -P ManPage.cmake
#
# Writes the manual page from what `lorvo-client --help` prints, so the page
# and the program cannot come to disagree on the options.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()

# roff: a backslash and a minus sign are written as escapes.
function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${help}")
set(section "")
set(description "")
set(entries "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Usage:")
    continue()
  elseif(line MATCHES "^(Options|Arguments):$")
    set(section "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    continue()
  elseif(section STREQUAL "")
    string(APPEND description "${line}\n")
  elseif(line MATCHES "^  ([^ ].*[^ ]) [ ]+([^ ].*)$")
    # A new option or argument: its names, then its text.
    if(current)
      string(APPEND entries "${current}\n")
    endif()
    roff("${CMAKE_MATCH_1}" names)
    roff("${CMAKE_MATCH_2}" text)
    string(REGEX REPLACE "(\\\\-[\\\\a-zA-Z-]+)" "\\\\fB\\1\\\\fR" names "${names}")
    string(REGEX REPLACE "<([a-z]+)>" "\\\\fI\\1\\\\fR" names "${names}")
    if(section STREQUAL "Arguments")
      set(names "\\fI${names}\\fR")
    endif()
    set(current ".TP\n${names}\n${text}")
  elseif(line MATCHES "^ +([^ ].*)$")
    roff("${CMAKE_MATCH_1}" text)
    string(APPEND current " ${text}")
  endif()
endforeach()
if(current)
  string(APPEND entries "${current}\n")
endif()
roff("${description}" description)

string(TIMESTAMP date "%Y-%m-%d" UTC)
file(WRITE "${OUT}" ".TH LORVO\\-CLIENT 1 \"${date}\" \"Lorvo Client ${VERSION}\" \"User Commands\"
.SH NAME
lorvo\\-client \\- compose CDs from the titles of a compilation service's catalogue
.SH SYNOPSIS
.B lorvo\\-client
[\\fIoptions\\fR] [\\fIfiles\\fR...]
.SH DESCRIPTION
${description}.PP
The program reads the catalogue (\\fIMain.scl\\fR, \\fICategory.scl\\fR, \\fIMelody.scl\\fR, \\fIinfo.txt\\fR,
\\fIRemarks.rtf\\fR and the titles' pictures) from its own folder unless \\fB\\-\\-catalogue\\fR names another.
It never changes the catalogue. Each CD is saved as a text file with the extension \\fI.lrv\\fR.
.SH OPTIONS
${entries}.SH FILES
.TP
\\fI~/.config/Lorvo/Lorvo Client.ini\\fR
The folder the file dialogs start in; nothing else is kept.
.TP
\\fI~/.config/QtProject.conf\\fR
Written by the window toolkit's file dialog (its own view settings).
.SH EXIT STATUS
0 after a normal end, \\-\\-help or \\-\\-version; 1 after a mistake on the command line or
when no display can be opened.
")
