# The files whose content decides how a recorded run plays out: the engine, the level and its
# screens, the scene assembly, the headless backend, and the level's and screens' data files.
function(starhop_build_id_files root out)
  file(GLOB_RECURSE found LIST_DIRECTORIES false
    ${root}/engine/*.h ${root}/engine/*.cpp
    ${root}/level/*.h ${root}/level/*.cpp
    ${root}/screens/*.h ${root}/screens/*.cpp
    ${root}/services/*.h ${root}/services/*.cpp
    ${root}/game/*.h ${root}/game/*.cpp
    ${root}/platform/headless/*.h ${root}/platform/headless/*.cpp
    ${root}/assets/level/*.json ${root}/assets/screens/*.json)
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
