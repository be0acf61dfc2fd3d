# The static program's code that its runs don't execute, gathered after the
# rest of the text by a linker script this writes into the build folder
# (given with -T: INSERT keeps the linker's own script and adds to it).
#
# The kernel maps the pages of a program's image in windows (64 kB by
# default) around each page a run touches. The C and C++ libraries' members
# come into the link in the order they are asked for, so code that never
# runs lay between code that does, and every window of the text was
# touched: the whole text was resident. Gathered, these members fill windows
# of their own that no run touches.
#
# Their frame-description entries are left out of the link as well: the
# unwinder looks for the entry of each frame a throw passes, and no frame
# is ever in code that doesn't run. Fewer entries to sort at the first
# throw and less of .eh_frame to read make a run that ends deep (a fatal
# report, input that ends at a key) cheaper. The members that call a
# function they are given keep theirs, should one ever run with a caller's
# function that throws.
#
# Every member named below was checked not to run in a chart run, a fatal
# report, input that ends at a key, printing to a spooler and a terminal
# run (perf record -e page-faults -d over the program shows no fault in the
# section; tests/app/rarely_run_code_test.cpp checks the first three). A
# member that does run costs only resident set, never a byte of behaviour:
# take it out of the list. A name that a target's library lacks matches
# nothing.
set(TAVIR_RARELY_RUN_MEMBERS
  # The demangler, for the terminate handler's report.
  libstdc++.a:cp-demangle.o

  # Character-set conversion, wide characters and wide streams.
  libc.a:gconv*.o
  libc.a:wcsmbsload.o
  libc.a:iofwide.o
  libc.a:vfwprintf-internal.o
  libc.a:wfileops.o
  libc.a:wgenops.o
  libc.a:wfiledoalloc.o
  libc.a:iowpadn.o
  libc.a:mbsrtowcs*.o
  libc.a:wcrtomb.o
  libc.a:wcsrtombs.o
  libc.a:btowc.o
  libc.a:wcslen-*.o
  libc.a:wcsnlen-*.o
  libc.a:wmemchr-*.o
  libc.a:wmempcpy.o
  libc.a:wmemcpy.o
  libc.a:wmemmove.o
  libc.a:wcschrnul.o
  libc.a:wctrans.o
  libc.a:towctrans.o

  # Message catalogues and locales.
  libc.a:dcigettext.o
  libc.a:dcgettext.o
  libc.a:gettext.o
  libc.a:loadmsgcat.o
  libc.a:plural.o
  libc.a:plural-exp.o
  libc.a:finddomain.o
  libc.a:l10nflist.o
  libc.a:explodename.o
  libc.a:localealias.o
  libc.a:hash-string.o
  libc.a:tsearch.o
  libc.a:loadlocale.o
  libc.a:loadarchive.o
  libc.a:findlocale.o
  libc.a:setlocale.o
  libc.a:lc-ctype.o
  libc.a:localename.o
  libc.a:uselocale.o
  libc.a:strcasecmp_l-*.o
  libc.a:grouping.o

  # Loading shared objects, which a static program with no dlopen never
  # does (the start-up's own steps, in dl-support, dl-reloc, dl-load,
  # dl-lookup, dl-object and dl-setup_hash, stay).
  libc.a:dl-open.o
  libc.a:dl-close.o
  libc.a:dl-deps.o
  libc.a:dl-lookup-direct.o
  libc.a:dl-version.o
  libc.a:dl-profile.o
  libc.a:dl-trampoline.o
  libc.a:dl-runtime.o
  libc.a:dl-libc.o
  libc.a:dl-init.o
  libc.a:dl-sym.o
  libc.a:dl-addr.o
  libc.a:dl-addr-obj.o
  libc.a:dl-cache.o
  libc.a:dl-sort-maps.o
  libc.a:dl-misc.o
  libc.a:dl-exception.o
  libc.a:dl-error.o
  libc.a:dl-printf.o
  libc.a:dl-execstack.o
  libc.a:dl-scope.o
  libc.a:dl-thread_gscope_wait.o
  libc.a:dl-call_fini.o
  libc.a:dl-call-libc-early-init.o
  libc.a:dl-minimal-malloc.o
  libc.a:dl-profstub.o
  libc.a:dl-sysdep.o
  libc.a:dl[a-z]*.o

  # Floating-point and wide printf, and the big-number arithmetic under
  # it: the program formats its numbers itself.
  libc.a:printf_fp.o
  libc.a:printf_fphex.o
  libc.a:*2mpn.o
  libc.a:mul_n.o
  libc.a:mul.o
  libc.a:mul_1.o
  libc.a:divrem.o
  libc.a:lshift.o
  libc.a:rshift.o
  libc.a:addmul_1.o
  libc.a:submul_1.o
  libc.a:add_n.o
  libc.a:sub_n.o
  libc.a:cmp.o
  libc.a:reg-modifier.o

  # Buffered streams and the rest of the library's own reports.
  libc.a:fileops.o
  libc.a:filedoalloc.o
  libc.a:iofopen.o
  libc.a:iofclose.o
  libc.a:iofputs.o
  libc.a:iofwrite.o
  libc.a:iofgets_u.o
  libc.a:iogetdelim.o
  libc.a:iogetline.o
  libc.a:fputc.o
  libc.a:fprintf.o
  libc.a:fxprintf.o
  libc.a:sprintf.o
  libc.a:iovsprintf.o
  libc.a:asprintf.o
  libc.a:vasprintf.o
  libc.a:assert.o
  libc.a:libc_fatal.o
  libc.a:strerror.o
  libc.a:strerror_l.o
  libc.a:_strerror.o
  libc.a:errlist.o
  libc.a:errname.o

  # Sorting, folders, the environment, processors and profiling.
  libc.a:msort.o
  libc.a:qsort.o
  libc.a:getcwd.o
  libc.a:setenv.o
  libc.a:opendir.o
  libc.a:readdir64.o
  libc.a:closedir.o
  libc.a:fdopendir.o
  libc.a:rewinddir.o
  libc.a:closefrom_fallback.o
  libc.a:getsysstats.o
  libc.a:strtol_l.o
  libc.a:strtoul_l.o
  libc.a:tpp.o
  libc.a:profil.o
  libc.a:prof-freq.o
)
set(TAVIR_RARELY_RUN_MEMBERS_WITH_CALLBACKS libc.a:msort.o libc.a:qsort.o libc.a:tsearch.o)

# Writes the script to `path` (rewritten only when it changes).
function(tavir_write_rarely_run_script path)
  set(text "")
  set(frames "")
  foreach(member IN LISTS TAVIR_RARELY_RUN_MEMBERS)
    string(APPEND text "    *${member}(.text .text.*)\n")
    if(NOT member IN_LIST TAVIR_RARELY_RUN_MEMBERS_WITH_CALLBACKS)
      string(APPEND frames "    *${member}(.eh_frame)\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${path} CONTENT
    "/* Written by cmake/rarely_run_code.cmake. */\nSECTIONS\n{\n  .text.rarely_run :\n  {\n${text}  }\n  /DISCARD/ :\n  {\n${frames}  }\n}\nINSERT AFTER .text;\n" @ONLY)
endfunction()
