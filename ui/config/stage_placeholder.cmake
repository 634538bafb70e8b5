# Builds the placeholder page the way the front end's bundler will: the script and the
# stylesheet are renamed after their content ("index-<tag>.js" under /assets/) and the entry
# page refers to the new names. Writes the result to OUTPUT_DIR, replacing what was there.
#
#   cmake -DUI_DIR=<ui folder> -DOUTPUT_DIR=<build output folder> -P stage_placeholder.cmake

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}/assets")
file(READ "${UI_DIR}/index.html" page)

foreach(source IN ITEMS src/main.js src/styles.css)
  get_filename_component(extension "${source}" LAST_EXT)
  file(SHA256 "${UI_DIR}/${source}" digest)
  string(SUBSTRING "${digest}" 0 8 tag)
  set(tagged "assets/index-${tag}${extension}")
  file(COPY_FILE "${UI_DIR}/${source}" "${OUTPUT_DIR}/${tagged}")
  string(REPLACE "\"/${source}\"" "\"/${tagged}\"" page "${page}")
endforeach()

file(WRITE "${OUTPUT_DIR}/index.html" "${page}")
