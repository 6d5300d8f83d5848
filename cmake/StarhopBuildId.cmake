# Run as a script at build time: writes OUT from TEMPLATE with STARHOP_BUILD_ID set to
# "<VERSION>+<12 hex digits>", a digest of the files that decide how a level plays out. The output
# is rewritten only when the id changes, so an unrelated edit recompiles nothing.
#   cmake -DROOT=<source tree> -DVERSION=0.1 -DTEMPLATE=<in> -DOUT=<cpp> -P StarhopBuildId.cmake
include(${CMAKE_CURRENT_LIST_DIR}/StarhopBuildIdFiles.cmake)
starhop_build_id_files(${ROOT} files)
set(digests "")
foreach(file IN LISTS files)
  file(SHA256 ${file} digest)
  file(RELATIVE_PATH relative ${ROOT} ${file})
  string(APPEND digests "${relative} ${digest}\n")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING ${all} 0 12 short)
set(STARHOP_BUILD_ID "${VERSION}+${short}")
configure_file(${TEMPLATE} ${OUT}.new @ONLY)
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
