# vexa_show(TARGET SOURCE DESTINATION): a show as the player reads it, assembled in the build tree. The show's
# files are copied as they are; each glTF model in its models/ folder is converted by vexa-scene into the scene
# file effects/NAME/NAME.scn, with its material files and pictures beside it. So scene files are build products
# made from readable sources, and the show's source folder never receives a file the build made.
function(vexa_show target source destination)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
  set(inputs)
  foreach(file ${files})
    list(APPEND inputs ${source}/${file})
    # A log left by playing the source folder is not part of the show.
    if(NOT file MATCHES "^models/" AND NOT file MATCHES "(^|/)Log\\.txt$")
      configure_file(${source}/${file} ${destination}/${file} COPYONLY)
    endif()
  endforeach()
  file(GLOB models CONFIGURE_DEPENDS ${source}/models/*.gltf)
  set(scenes)
  foreach(model ${models})
    get_filename_component(name ${model} NAME_WE)
    set(folder ${destination}/effects/${name})
    # The model names its pictures by paths relative to itself, anywhere in the show: any show file may be one.
    add_custom_command(OUTPUT ${folder}/${name}.scn
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND vexa-scene --fps 30 ${model} ${folder}/${name}.scn
                       DEPENDS vexa-scene ${inputs}
                       COMMENT "Converting ${model}"
                       VERBATIM)
    list(APPEND scenes ${folder}/${name}.scn)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${scenes})
endfunction()
