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
  # A conversion also writes into the source folder: its folders are left out of the listing, so that the
  # listing is the same before and after a build (CMake compares it at every build and configures again when it
  # differs).
  foreach(name ${converted})
    file(WRITE ${source}/effects/${name}/.gitignore "*\n")
  endforeach()
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source} ${source}/* ${source}/effects/*)
  set(files)
  foreach(entry ${entries})
    string(REGEX REPLACE "^effects/" "" effect ${entry})
    # Models are converted, not copied; the effects folder is listed by its entries.
    if(entry STREQUAL "models" OR entry STREQUAL "effects"
       OR (entry MATCHES "^effects/" AND effect IN_LIST converted))
      continue()
    endif()
    if(IS_DIRECTORY ${source}/${entry})
      file(GLOB_RECURSE inside CONFIGURE_DEPENDS RELATIVE ${source} ${source}/${entry}/*)
      list(APPEND files ${inside})
    else()
      list(APPEND files ${entry})
    endif()
  endforeach()
  set(inputs)
  foreach(file ${files})
    # A log left by playing the source folder is not part of the show.
    if(file MATCHES "(^|/)Log\\.txt$")
      continue()
    endif()
    list(APPEND inputs ${source}/${file})
    configure_file(${source}/${file} ${destination}/${file} COPYONLY)
  endforeach()
  set(scenes)
  foreach(model ${models})
    get_filename_component(name ${model} NAME_WE)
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
