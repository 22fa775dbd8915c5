# Read by cpack when it builds a package. Every time stamp in the package is
# that of the last commit, so that two builds of the same commit give the
# same bytes (SOURCE_DATE_EPOCH, when it is set, wins; without git the date
# of the newest changelog entry is taken).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(vorka_git git)
  if(vorka_git)
    execute_process(COMMAND "${vorka_git}" -C "${CPACK_VORKA_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE vorka_epoch RESULT_VARIABLE vorka_failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT vorka_git OR vorka_failed OR NOT vorka_epoch MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_VORKA_SOURCE_DIR}/packaging/debian/changelog" vorka_trailer
         REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" vorka_date "${vorka_trailer}")
    execute_process(COMMAND date -u -d "${vorka_date}" +%s
                    OUTPUT_VARIABLE vorka_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${vorka_epoch}")
endif()
