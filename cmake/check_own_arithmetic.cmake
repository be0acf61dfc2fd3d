# Fails when an object of the program's library calls the C library's
# trigonometry or floating-point remainder, when an object of the chart or of
# the arithmetic calls its decimal conversion, or when any of them holds one
# of the x87's own transcendental instructions (the arc tangent's fpatan
# among them): the chart's values come from the program's own arithmetic.
#
#   cmake -DNM=nm -DOBJDUMP=objdump -DOBJECTS="a.o|b.o|..." -P check_own_arithmetic.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
set(trigonometry "(sin|cos|tan|sincos|asin|acos|atan|atan2|fmod|remainder|remquo|drem)[fl]?")
set(decimal "(strto(d|f|ld|l|ll|ul|ull)|ato[fil]|a?scanf|sscanf|vsscanf)")
set(failures "")
foreach(object ${objects})
  execute_process(COMMAND ${NM} -u ${object} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REGEX MATCHALL "U (__)?${trigonometry}(@[^\n]*)?\n" found "${undefined}")
  if(object MATCHES "/src/(chart|arithmetic)/")
    string(REGEX MATCHALL "U (__isoc23_|__isoc99_)?${decimal}(@[^\n]*)?\n" foundDecimal "${undefined}")
    list(APPEND found ${foundDecimal})
  endif()
  execute_process(COMMAND ${OBJDUMP} -d ${object} OUTPUT_VARIABLE code)
  string(REGEX MATCHALL "[ \t](fpatan|fptan|fsin|fcos|fsincos|fprem1?|fyl2x|f2xm1)[ \t\n]" instructions "${code}")
  list(APPEND found ${instructions})
  if(found)
    string(REPLACE "\n" "" found "${found}")
    list(APPEND failures "${object}: ${found}")
  endif()
endforeach()
list(LENGTH objects count)
if(count EQUAL 0)
  message(FATAL_ERROR "no objects given")
endif()
if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "The C library's trigonometry, remainder or decimal conversion, or an x87 "
    "transcendental instruction, in the program's own objects:\n  ${failures}")
endif()
message(STATUS "${count} objects: no C library trigonometry, remainder or decimal conversion, no x87 transcendental")
