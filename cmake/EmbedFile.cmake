# Writes a C++ source that holds a file's bytes, so that a program carries the file inside:
#   cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DSYMBOL=<bytes> -DSIZE_SYMBOL=<size> -P EmbedFile.cmake
# defines  const unsigned char <bytes>[]  and  const std::size_t <size>.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Made by the build from ${name}; do not edit.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const std::size_t ${SIZE_SYMBOL};\n"
  "const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
  "const std::size_t ${SIZE_SYMBOL} = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
