# Writes the metrics of one standard PDF face from its URW base-35 twin (same widths), run as
#   cmake -DSRC=<urw .afm> -DDST=<out .afm> -DFONT_NAME=Helvetica-Bold "-DFULL_NAME=Helvetica Bold"
#         -DFAMILY=Helvetica -P MakeStandardAfm.cmake
# The face carries the standard name, so PDFs name the standard font, and its character metrics are listed
# by their WinAnsiEncoding codes (the encoding the writer declares and writes text in), in code order,
# followed by the glyphs that encoding lacks as unencoded (C -1) entries.

foreach(v SRC DST FONT_NAME FULL_NAME FAMILY)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "MakeStandardAfm: ${v} is not set")
  endif()
endforeach()

# Glyph names of WinAnsiEncoding from code 32 upwards; "-" marks a code without a glyph.
set(_win_ansi
  space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk plus
  comma hyphen period slash zero one two three four five six seven eight nine colon semicolon less equal
  greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft backslash
  bracketright asciicircum underscore grave a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft
  bar braceright asciitilde -
  Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl circumflex perthousand Scaron
  guilsinglleft OE - Zcaron - - quoteleft quoteright quotedblleft quotedblright bullet endash emdash tilde
  trademark scaron guilsinglright oe - zcaron Ydieresis
  space exclamdown cent sterling currency yen brokenbar section dieresis copyright ordfeminine guillemotleft
  logicalnot hyphen registered macron degree plusminus twosuperior threesuperior acute mu paragraph
  periodcentered cedilla onesuperior ordmasculine guillemotright onequarter onehalf threequarters
  questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex
  Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis
  multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute acircumflex
  atilde adieresis aring ae ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex
  idieresis eth ntilde ograve oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex
  udieresis yacute thorn ydieresis)

file(READ "${SRC}" _afm)
# CMake lists split at ";" and treat brackets specially: mask them while the text is handled as lines.
string(REPLACE ";" "<sc>" _afm "${_afm}")
string(REPLACE "[" "<lb>" _afm "${_afm}")
string(REPLACE "]" "<rb>" _afm "${_afm}")
string(REPLACE "\r" "" _afm "${_afm}")

string(FIND "${_afm}" "StartCharMetrics" _start)
string(FIND "${_afm}" "EndCharMetrics" _end)
if(_start LESS 0 OR _end LESS _start)
  message(FATAL_ERROR "MakeStandardAfm: ${SRC} has no character metrics")
endif()
string(SUBSTRING "${_afm}" 0 ${_start} _head)
string(SUBSTRING "${_afm}" ${_end} -1 _tail)
math(EXPR _body_from "${_start}")
math(EXPR _body_len "${_end} - ${_start}")
string(SUBSTRING "${_afm}" ${_body_from} ${_body_len} _body)

string(REGEX REPLACE "\nFontName [^\n]*" "\nFontName ${FONT_NAME}" _head "${_head}")
string(REGEX REPLACE "\nFullName [^\n]*" "\nFullName ${FULL_NAME}" _head "${_head}")
string(REGEX REPLACE "\nFamilyName [^\n]*" "\nFamilyName ${FAMILY}" _head "${_head}")
string(REGEX REPLACE "\nEncodingScheme [^\n]*" "\nEncodingScheme WinAnsiEncoding" _head "${_head}")

# Index the glyphs by name: the text after the code field of each metrics line.
string(REPLACE "\n" ";" _lines "${_body}")
set(_names "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^C -?[0-9]+ <sc> (WX [^ ]+ <sc> N ([^ ]+) .*)$")
    set(_g_${CMAKE_MATCH_2} "${CMAKE_MATCH_1}")
    list(APPEND _names ${CMAKE_MATCH_2})
  endif()
endforeach()

set(_encoded "")
set(_unencoded "")
set(_count 0)
set(_code 32)
foreach(_name IN LISTS _win_ansi)
  if(NOT _name STREQUAL "-" AND DEFINED _g_${_name})
    string(APPEND _encoded "C ${_code} <sc> ${_g_${_name}}\n")
    set(_used_${_name} 1)
    math(EXPR _count "${_count} + 1")
  endif()
  math(EXPR _code "${_code} + 1")
endforeach()
foreach(_name IN LISTS _names)
  if(NOT DEFINED _used_${_name})
    string(APPEND _unencoded "C -1 <sc> ${_g_${_name}}\n")
    set(_used_${_name} 1)
    math(EXPR _count "${_count} + 1")
  endif()
endforeach()

set(_out "${_head}StartCharMetrics ${_count}\n${_encoded}${_unencoded}${_tail}")
string(REPLACE "<sc>" ";" _out "${_out}")
string(REPLACE "<lb>" "[" _out "${_out}")
string(REPLACE "<rb>" "]" _out "${_out}")
file(WRITE "${DST}.tmp" "${_out}")
file(RENAME "${DST}.tmp" "${DST}")
