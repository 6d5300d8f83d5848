# Writes one program's manual page from its --help, then gzips it without a time stamp so the
# same program always gives the same page. A --help laid out as a CLI11 usage text goes through
# help2man (with INCLUDE's extra sections); one written as a manual (STYLE=manual) is turned into
# roff as it stands.
#   cmake -DHELP2MAN=... -DGZIP=... -DPYTHON=... -DPROGRAM=... -DNAME=... -DSECTION=... -DSUMMARY=...
#         -DVERSION=... -DSTYLE=help2man|manual -DINCLUDE=... -DOUTPUT=page.N.gz -P StarhopManPage.cmake
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
# A fixed date: the page says the version, and a build on another day gives the same bytes.
set(ENV{SOURCE_DATE_EPOCH} 1798804800)
if(STYLE STREQUAL "manual")
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_FILE ${page}.help RESULT_VARIABLE result)
  if(result EQUAL 0)
    get_filename_component(here ${CMAKE_SCRIPT_MODE_FILE} DIRECTORY)
    execute_process(COMMAND ${PYTHON} ${here}/../packaging/man/manual_to_roff.py ${NAME} ${SECTION} "January 2027"
                            ${VERSION}
                    INPUT_FILE ${page}.help OUTPUT_FILE ${page} RESULT_VARIABLE result)
  endif()
  file(REMOVE ${page}.help)
else()
  execute_process(
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=${SECTION} --name=${SUMMARY} --include=${INCLUDE}
            --output=${page} ${PROGRAM}
    RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the manual page of ${PROGRAM} could not be written")
endif()
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${page}")
endif()
