# Layers: a target sees only its own headers and those of the libraries it links.
#
# Headers are written from the folder that holds the library ("platform/RunLoop.h",
# "foundation/CStdSerialize.h", "peers/media/MediaClip.h"). Instead of putting the whole source
# tree on the include path, each library gets an include root of its own in the build tree that
# holds a single link, <root>/<folder> -> the library's folder; the root is a PUBLIC include
# directory, so it reaches exactly the targets that link the library. An include of a library
# that is not declared then fails to compile.
#
# The link names the whole folder, so a library whose folder holds another library's folder
# (platform/ui, peers/room) still reaches that one's headers. The include check
# (scripts/check_includes.py, run by CTest as "layers.includes") closes that gap: it reads the
# manifest written by kuv_write_layer_manifest() below, i.e. the targets, their sources and the
# libraries they link as CMake knows them, and checks every quoted include of every file.
# The declared links in CMake are therefore the single list of what may include what.

set(KUV_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# kuv_include_root(<out-var> <name> <dir>): the include root <name> that exposes <dir> under its
# path from the source tree (without a leading "src/"); made once, at configure time.
function(kuv_include_root out name dir)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "^src/" "" _rel "${_rel}")
  set(_root ${KUV_INCLUDE_ROOTS}/${name})
  set(_link ${_root}/${_rel})
  get_filename_component(_parent ${_link} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT IS_SYMLINK ${_link})
    file(CREATE_LINK ${dir} ${_link} SYMBOLIC)
  endif()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

# kuv_layer_target(<target> [DIRS <dir>...] [RECURSIVE]): records a target whose files the include
# check reads. DIRS are the folders it owns (files there without a source of another target
# belong to it); RECURSIVE makes it own their subfolders too, unless another target owns those.
function(kuv_layer_target target)
  cmake_parse_arguments(ARG "RECURSIVE" "" "DIRS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KUV_LAYER_TARGETS ${target})
  set_property(GLOBAL PROPERTY KUV_LAYER_DIRS_${target} "${ARG_DIRS}")
  set_property(GLOBAL PROPERTY KUV_LAYER_RECURSIVE_${target} ${ARG_RECURSIVE})
endfunction()

function(_kuv_json_list out)
  set(_items "")
  foreach(_v ${ARGN})
    list(APPEND _items "\"${_v}\"")
  endforeach()
  list(JOIN _items ", " _joined)
  set(${out} "[${_joined}]" PARENT_SCOPE)
endfunction()

# Writes ${CMAKE_BINARY_DIR}/layers.json: every recorded target with its folders, its sources and
# the recorded targets it links (directly; the check follows the links).
function(kuv_write_layer_manifest)
  get_property(_targets GLOBAL PROPERTY KUV_LAYER_TARGETS)
  set(_entries "")
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_srcdir ${_t} SOURCE_DIR)
    set(_links "")
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_l ${_t} LINK_LIBRARIES)
      if(_l)
        list(APPEND _links ${_l})
      endif()
    endif()
    get_target_property(_il ${_t} INTERFACE_LINK_LIBRARIES)
    if(_il)
      list(APPEND _links ${_il})
    endif()
    set(_deps "")
    foreach(_l ${_links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
      if(_l IN_LIST _targets AND NOT _l STREQUAL _t)
        list(APPEND _deps ${_l})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _deps)
    set(_srcs "")
    # Interface targets may list files too (a program this build does not make).
    get_target_property(_s ${_t} SOURCES)
    if(_s)
      foreach(_f ${_s})
        if(NOT IS_ABSOLUTE ${_f})
          set(_f ${_srcdir}/${_f})
        endif()
        list(APPEND _srcs ${_f})
      endforeach()
    endif()
    get_property(_dirs GLOBAL PROPERTY KUV_LAYER_DIRS_${_t})
    get_property(_rec GLOBAL PROPERTY KUV_LAYER_RECURSIVE_${_t})
    if(_rec)
      set(_rec true)
    else()
      set(_rec false)
    endif()
    _kuv_json_list(_jdeps ${_deps})
    _kuv_json_list(_jsrcs ${_srcs})
    _kuv_json_list(_jdirs ${_dirs})
    list(APPEND _entries
      "  \"${_t}\": {\"deps\": ${_jdeps}, \"dirs\": ${_jdirs}, \"recursive\": ${_rec}, \"sources\": ${_jsrcs}}")
  endforeach()
  list(JOIN _entries ",\n" _body)
  file(WRITE ${CMAKE_BINARY_DIR}/layers.json
    "{\"root\": \"${CMAKE_SOURCE_DIR}\",\n\"targets\": {\n${_body}\n}}\n")
endfunction()
