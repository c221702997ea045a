# Bundles the app's fonts into its resources under :/fonts. They come from Debian's
# fonts-inter, fonts-bebas-neue and fonts-material-design-icons-iconfont at build time and are
# never committed. Debian splits Bebas Neue into weights; its Bold is the classic display face.
set(LUMIVAST_FONT_DIRS /usr/share/fonts CACHE PATH "Where the font packages installed their files")
set(lumivast_font_files
    Inter-Regular.otf Inter-Medium.otf Inter-SemiBold.otf Inter-Bold.otf
    BebasNeue-Bold.otf
    MaterialIcons-Regular.ttf)

set(font_dir ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(bundled_fonts "")
foreach(font ${lumivast_font_files})
  find_file(LUMIVAST_FONT_${font} ${font}
            PATHS ${LUMIVAST_FONT_DIRS}
            PATH_SUFFIXES opentype/inter opentype/bebas-neue truetype/material-design-icons-iconfont
            NO_DEFAULT_PATH)
  if(NOT LUMIVAST_FONT_${font})
    message(FATAL_ERROR "Font ${font} not found under ${LUMIVAST_FONT_DIRS}; install "
                        "fonts-inter fonts-bebas-neue fonts-material-design-icons-iconfont")
  endif()
  configure_file(${LUMIVAST_FONT_${font}} ${font_dir}/${font} COPYONLY)
  list(APPEND bundled_fonts ${font_dir}/${font})
endforeach()

qt_add_resources(app lumivast_fonts PREFIX /fonts BASE ${font_dir} FILES ${bundled_fonts})
