# The release date recorded beside project(VERSION) in CMakeLists.txt, as the
# other dates the package carries: AppStream's release, the Debian changelog's
# entry, the manual pages. None of them is the day of the build, so the same
# version builds the same files on any day.

# Checks that DATE is YYYY-MM-DD and sets, in the caller's scope:
#   <prefix>_EPOCH    seconds from 1970-01-01 to that day, 00:00 UTC
#   <prefix>_YEAR     the year
#   <prefix>_RFC2822  "Sat, 12 Dec 2026 00:00:00 +0000" (the Debian changelog's form)
function(servoprog_release_date date prefix)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "The release date '${date}' is not YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "The release date '${date}' is not a day of the calendar")
  endif()
  # Days from 1970-01-01 to the date in the proleptic Gregorian calendar: the
  # year is counted from March, so that the leap day falls at its end.
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
    math(EXPR m "${month} + 9")
  else()
    set(y ${year})
    math(EXPR m "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${m} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400")

  # string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH when that is set:
  # it writes the date back, which also catches a day that does not exist.
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP again "%Y-%m-%d" UTC)
  string(TIMESTAMP rfc2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  if(NOT again STREQUAL date)
    message(FATAL_ERROR "The release date '${date}' is not a day of the calendar")
  endif()

  set(${prefix}_EPOCH ${epoch} PARENT_SCOPE)
  set(${prefix}_YEAR ${year} PARENT_SCOPE)
  set(${prefix}_RFC2822 "${rfc2822}" PARENT_SCOPE)
endfunction()
