# Makes gxhost's manual page and its bash completion from the program's own --help texts, so
# neither can drift from the options the program takes.
# Usage: cmake -DGXHOST=path -DVERSION=x.y.z -DHELP2MAN=path -DMAN=out.1 -DCOMPLETION=out.bash -P GxhostDocs.cmake
foreach(_var GXHOST VERSION HELP2MAN MAN COMPLETION)
  if(NOT ${_var})
    message(FATAL_ERROR "GxhostDocs.cmake needs -D${_var}=...")
  endif()
endforeach()

function(gxhost_help out)
  execute_process(COMMAND ${GXHOST} ${ARGN} --help OUTPUT_VARIABLE _text RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gxhost ${ARGN} --help failed (${_rc})")
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

# The lines of a --help text, one list item each, for reading names from: semicolons and square
# brackets (which would join lines of a CMake list) become commas and parentheses.
function(help_lines text out)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" _lines "${text}")
  set(${out} "${_lines}" PARENT_SCOPE)
endfunction()

# Text as roff shows it in a no-fill block: backslashes escaped, hyphens as the minus sign a
# shell needs, and a line that would start with a roff request kept as text.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The option names a --help text lists (into out), and a completion case for each option that
# takes its value from a fixed list (appended to _valueCases).
function(help_options text command out)
  help_lines("${text}" _lines)
  set(_options "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^  (-[^ ]+)")
      string(REGEX REPLACE "[ =:].*" "" _names "${CMAKE_MATCH_1}")
      string(REPLACE "," ";" _names "${_names}")
      list(APPEND _options ${_names})
      if(_line MATCHES ":{([^}]*)}")
        string(REPLACE "," " " _list "${CMAKE_MATCH_1}")
        foreach(_name IN LISTS _names)
          string(APPEND _valueCases "    ${command}:${_name}) echo \"${_list}\" ;;\n")
        endforeach()
      endif()
    endif()
  endforeach()
  list(JOIN _options " " _options)
  set(${out} "${_options}" PARENT_SCOPE)
  set(_valueCases "${_valueCases}" PARENT_SCOPE)
endfunction()

gxhost_help(_main)
help_lines("${_main}" _lines)
set(_commands "")
set(_inside FALSE)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^Subcommands:")
    set(_inside TRUE)
  elseif(_inside AND _line MATCHES "^  ([a-z][a-z0-9-]*) ")
    list(APPEND _commands ${CMAKE_MATCH_1})
  elseif(_inside AND _line STREQUAL "")
    break()
  endif()
endforeach()
if(NOT _commands)
  message(FATAL_ERROR "gxhost --help lists no commands")
endif()
set(_valueCases "")
help_options("${_main}" "" _mainOptions)

# The manual's COMMAND OPTIONS section holds each command's own help; the rest of the page is
# help2man's reading of the main help (usage, options, exit status).
set(_include "${MAN}.h2m")
set(_roff "[COMMAND OPTIONS]\nEach command takes its own options; \\fBgxhost\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR prints them.\n")
set(_cases "")
foreach(_command IN LISTS _commands)
  gxhost_help(_help ${_command})
  roff_text("${_help}" _text)
  string(APPEND _roff ".SS \"${_command}\"\n.nf\n${_text}.fi\n")
  help_options("${_help}" ${_command} _options)
  string(APPEND _cases "    ${_command}) echo \"${_options}\" ;;\n")
endforeach()
file(WRITE "${_include}" "${_roff}")

# The version is given rather than read from --version, whose library lines describe the machine
# that built the page, not the one that reads it.
execute_process(COMMAND ${HELP2MAN} --no-info --section 1 --version-string ${VERSION}
                        --name "command-line host for the gxvximage lenticular module"
                        --include "${_include}" --output "${MAN}" ${GXHOST}
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "help2man failed (${_rc})")
endif()
# help2man reads the help's "Subcommands:" and "Exit status:" as parts of OPTIONS; they are
# sections of their own.
file(READ "${MAN}" _page)
foreach(_heading "Subcommands:|COMMANDS" "Exit status:|\"EXIT STATUS\"")
  string(REPLACE "|" ";" _heading "${_heading}")
  list(GET _heading 0 _from)
  list(GET _heading 1 _to)
  string(FIND "${_page}" ".SS \"${_from}\"" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "help2man's page has no \"${_from}\" part")
  endif()
  string(REPLACE ".SS \"${_from}\"" ".SH ${_to}" _page "${_page}")
endforeach()
file(WRITE "${MAN}" "${_page}")

list(JOIN _commands " " _commandWords)
file(WRITE "${COMPLETION}" "# bash completion for gxhost, made from its --help texts.
_gxhost_options() {
    case \$1 in
${_cases}    esac
}
_gxhost_values() {
    case \$1:\$2 in
${_valueCases}    esac
}
_gxhost() {
    local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]} command= words= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case \${COMP_WORDS[i]} in
        --module) ((i++)) ;;
        -*) ;;
        *) command=\${COMP_WORDS[i]}; break ;;
        esac
    done
    if [[ -z \$command ]]; then
        [[ \$prev == --module ]] || words=\"${_mainOptions} ${_commandWords}\"
    else
        words=\$(_gxhost_values \"\$command\" \"\$prev\")
        [[ -z \$words && \$cur == -* ]] && words=\$(_gxhost_options \"\$command\")
    fi
    if [[ -n \$words ]]; then
        COMPREPLY=(\$(compgen -W \"\$words\" -- \"\$cur\"))
    else
        COMPREPLY=(\$(compgen -f -- \"\$cur\"))
    fi
}
complete -o filenames -F _gxhost gxhost
")
