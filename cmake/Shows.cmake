# vexa_show(TARGET SOURCE DESTINATION [MODELS MODEL...]): a show as the player reads it, assembled in the build
# tree. The show's files are copied as they are; each glTF model in its models/ folder, and each one named after
# MODELS (a model kept with another show, its pictures found from where it is), is converted by vexa-scene into
# the scene file effects/NAME/NAME.scn, with its material files and pictures beside it. So scene files are build
# products made from readable sources. The conversion is also written into the source folder (in a folder that
# ignores itself in git), so that a built player plays the show from where it is kept, too.
function(vexa_show target source destination)
  cmake_parse_arguments(PARSE_ARGV 3 SHOW "" "" "MODELS")
  file(GLOB models CONFIGURE_DEPENDS ${source}/models/*.gltf)
  list(APPEND models ${SHOW_MODELS})
  set(converted)
  foreach(model ${models})
    get_filename_component(name ${model} NAME_WE)
    list(APPEND converted ${name})
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
  set(inputs)
  foreach(file ${files})
    string(REGEX REPLACE "^effects/([^/]*)/.*" "\\1" effect ${file})
    # Models are converted, not copied; what a conversion wrote into the source folder is made again here; a log
    # left by playing the source folder is not part of the show.
    if(file MATCHES "^models/" OR file MATCHES "(^|/)Log\\.txt$" OR (file MATCHES "^effects/" AND effect IN_LIST converted))
      continue()
    endif()
    list(APPEND inputs ${source}/${file})
    configure_file(${source}/${file} ${destination}/${file} COPYONLY)
  endforeach()
  set(scenes)
  foreach(model ${models})
    get_filename_component(name ${model} NAME_WE)
    file(WRITE ${source}/effects/${name}/.gitignore "*\n")
    foreach(folder ${destination}/effects/${name} ${source}/effects/${name})
      # The model names its pictures by paths relative to itself, anywhere in the show: any show file may be one.
      add_custom_command(OUTPUT ${folder}/${name}.scn
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                         COMMAND vexa-scene --fps 30 ${model} ${folder}/${name}.scn
                         DEPENDS vexa-scene ${model} ${inputs}
                         COMMENT "Converting ${model}"
                         VERBATIM)
      list(APPEND scenes ${folder}/${name}.scn)
    endforeach()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${scenes})
endfunction()
