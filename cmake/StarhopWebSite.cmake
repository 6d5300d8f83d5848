# The browser build's site: starhop.js/.wasm/.data (the assets, preloaded) beside the page, its
# service worker, manifest and icons, all in STARHOP_WEB_SITE (scripts/web.sh: build/web/site).
if(NOT STARHOP_WEB_SITE)
  set(STARHOP_WEB_SITE ${CMAKE_BINARY_DIR}/../site)
endif()
set(STARHOP_PAGE ${PROJECT_SOURCE_DIR}/platform/web/page)
set_target_properties(starhop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STARHOP_WEB_SITE} SUFFIX .js)
target_link_options(starhop PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFETCH=1 -lopenal -lidbfs.js
  -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=1073741824
  -sPTHREAD_POOL_SIZE=12
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sENVIRONMENT=web,worker
  -sEXPORTED_FUNCTIONS=_main,_starhop_status
  -sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString,FS,IDBFS
  --pre-js ${STARHOP_PAGE}/pre.js
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  # The interface's font, where the engine looks for it on Debian.
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set_property(TARGET starhop APPEND PROPERTY LINK_DEPENDS ${STARHOP_PAGE}/pre.js)

file(GLOB STARHOP_PAGE_FILES CONFIGURE_DEPENDS ${STARHOP_PAGE}/*)
list(FILTER STARHOP_PAGE_FILES EXCLUDE REGEX "pre\\.js$")
add_custom_target(starhop_web_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${STARHOP_PAGE_FILES} ${STARHOP_WEB_SITE}/
  DEPENDS starhop ${STARHOP_PAGE_FILES}
  COMMENT "The page in ${STARHOP_WEB_SITE}")
# emcc's link step runs node tools that need Debian's acorn.
set_property(DIRECTORY APPEND PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
