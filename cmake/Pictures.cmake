# The windows' pictures are drawn as SVG in the sources and shown as PNG, rendered here
# on the build host at 1x and 2x (the 2x for high-dpi screens): Qt for Windows is built
# without Qt Svg, and one way of showing pictures serves both platforms.
find_program(FAMENU_RSVG_CONVERT rsvg-convert REQUIRED)

# famenu_render_pictures(<out-var> <output-dir> <svg>...): the rendered PNGs, two per SVG
# (name.png and name@2x.png, which QIcon and the picture widget pick by device pixel ratio).
function(famenu_render_pictures out_var output_dir)
  set(rendered "")
  foreach(svg IN LISTS ARGN)
    get_filename_component(name "${svg}" NAME_WE)
    set(png "${output_dir}/${name}.png")
    set(png2 "${output_dir}/${name}@2x.png")
    add_custom_command(OUTPUT "${png}" "${png2}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
      COMMAND ${FAMENU_RSVG_CONVERT} --zoom=1 --format=png --output "${png}" "${svg}"
      COMMAND ${FAMENU_RSVG_CONVERT} --zoom=2 --format=png --output "${png2}" "${svg}"
      DEPENDS "${svg}"
      COMMENT "Rendering ${name}.svg at 1x and 2x"
      VERBATIM)
    list(APPEND rendered "${png}" "${png2}")
  endforeach()
  set(${out_var} "${rendered}" PARENT_SCOPE)
endfunction()

# famenu_render_icon(<ico> <svg>): the executables' icon for the version resource, with the
# sizes Explorer asks for.
function(famenu_render_icon ico svg)
  find_program(FAMENU_MAGICK_CONVERT convert REQUIRED)
  get_filename_component(dir "${ico}" DIRECTORY)
  set(sizes 16 24 32 48 64 256)
  set(commands "")
  set(pngs "")
  foreach(size IN LISTS sizes)
    set(png "${dir}/icon-${size}.png")
    list(APPEND commands COMMAND ${FAMENU_RSVG_CONVERT} --width=${size} --height=${size} --format=png
                                 --output "${png}" "${svg}")
    list(APPEND pngs "${png}")
  endforeach()
  add_custom_command(OUTPUT "${ico}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    ${commands}
    COMMAND ${FAMENU_MAGICK_CONVERT} ${pngs} "${ico}"
    DEPENDS "${svg}"
    COMMENT "Rendering the program icon"
    VERBATIM)
endfunction()
