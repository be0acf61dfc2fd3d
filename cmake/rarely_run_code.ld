/* The static program's code that its runs don't execute, gathered after the
   rest of the text (given to the linker with -T: INSERT keeps its own script
   and adds this section to it).

   The kernel maps the pages of a program's image in windows (64 kB by
   default) around each page a run touches. The C and C++ libraries' members
   come into the link in the order they are asked for, so code that never
   runs lay between code that does, and every window of the text was touched:
   the whole text was resident. Gathered here, these members fill windows of
   their own that no run touches.

   Every member named below was checked not to run in a chart run, a fatal
   report, input that ends at a key, printing to a spooler and a terminal
   run (perf record -e page-faults -d over the program shows no fault in
   this section; tests/app/rarely_run_code_test.cpp checks the first three).
   A member that does run only costs the resident set, never a byte of
   behaviour: take it out of the list. A name that a target's library lacks
   matches nothing. */
SECTIONS
{
  .text.rarely_run :
  {
    /* The demangler, for the terminate handler's report. */
    *libstdc++.a:cp-demangle.o(.text .text.*)

    /* Character-set conversion, wide characters and wide streams. */
    *libc.a:gconv*.o(.text .text.*)
    *libc.a:wcsmbsload.o(.text .text.*)
    *libc.a:iofwide.o(.text .text.*)
    *libc.a:vfwprintf-internal.o(.text .text.*)
    *libc.a:wfileops.o(.text .text.*)
    *libc.a:wgenops.o(.text .text.*)
    *libc.a:wfiledoalloc.o(.text .text.*)
    *libc.a:iowpadn.o(.text .text.*)
    *libc.a:mbsrtowcs*.o(.text .text.*)
    *libc.a:wcrtomb.o(.text .text.*)
    *libc.a:wcsrtombs.o(.text .text.*)
    *libc.a:btowc.o(.text .text.*)
    *libc.a:wcslen-*.o(.text .text.*)
    *libc.a:wcsnlen-*.o(.text .text.*)
    *libc.a:wmemchr-*.o(.text .text.*)
    *libc.a:wmempcpy.o(.text .text.*)
    *libc.a:wmemcpy.o(.text .text.*)
    *libc.a:wmemmove.o(.text .text.*)
    *libc.a:wcschrnul.o(.text .text.*)
    *libc.a:wctrans.o(.text .text.*)
    *libc.a:towctrans.o(.text .text.*)

    /* Message catalogues and locales. */
    *libc.a:dcigettext.o(.text .text.*)
    *libc.a:dcgettext.o(.text .text.*)
    *libc.a:gettext.o(.text .text.*)
    *libc.a:loadmsgcat.o(.text .text.*)
    *libc.a:plural.o(.text .text.*)
    *libc.a:plural-exp.o(.text .text.*)
    *libc.a:finddomain.o(.text .text.*)
    *libc.a:l10nflist.o(.text .text.*)
    *libc.a:explodename.o(.text .text.*)
    *libc.a:localealias.o(.text .text.*)
    *libc.a:hash-string.o(.text .text.*)
    *libc.a:tsearch.o(.text .text.*)
    *libc.a:loadlocale.o(.text .text.*)
    *libc.a:loadarchive.o(.text .text.*)
    *libc.a:findlocale.o(.text .text.*)
    *libc.a:setlocale.o(.text .text.*)
    *libc.a:lc-ctype.o(.text .text.*)
    *libc.a:localename.o(.text .text.*)
    *libc.a:uselocale.o(.text .text.*)
    *libc.a:strcasecmp_l-*.o(.text .text.*)
    *libc.a:grouping.o(.text .text.*)

    /* Loading shared objects, which a static program with no dlopen never
       does (the start-up's own steps, in dl-support, dl-reloc, dl-load,
       dl-lookup, dl-object and dl-setup_hash, stay). */
    *libc.a:dl-open.o(.text .text.*)
    *libc.a:dl-close.o(.text .text.*)
    *libc.a:dl-deps.o(.text .text.*)
    *libc.a:dl-lookup-direct.o(.text .text.*)
    *libc.a:dl-version.o(.text .text.*)
    *libc.a:dl-profile.o(.text .text.*)
    *libc.a:dl-trampoline.o(.text .text.*)
    *libc.a:dl-runtime.o(.text .text.*)
    *libc.a:dl-libc.o(.text .text.*)
    *libc.a:dl-init.o(.text .text.*)
    *libc.a:dl-sym.o(.text .text.*)
    *libc.a:dl-addr.o(.text .text.*)
    *libc.a:dl-addr-obj.o(.text .text.*)
    *libc.a:dl-cache.o(.text .text.*)
    *libc.a:dl-sort-maps.o(.text .text.*)
    *libc.a:dl-misc.o(.text .text.*)
    *libc.a:dl-exception.o(.text .text.*)
    *libc.a:dl-error.o(.text .text.*)
    *libc.a:dl-printf.o(.text .text.*)
    *libc.a:dl-execstack.o(.text .text.*)
    *libc.a:dl-scope.o(.text .text.*)
    *libc.a:dl-thread_gscope_wait.o(.text .text.*)
    *libc.a:dl-call_fini.o(.text .text.*)
    *libc.a:dl-call-libc-early-init.o(.text .text.*)
    *libc.a:dl-minimal-malloc.o(.text .text.*)
    *libc.a:dl-profstub.o(.text .text.*)
    *libc.a:dl-sysdep.o(.text .text.*)
    *libc.a:dl[a-z]*.o(.text .text.*)

    /* Floating-point and wide printf, and the big-number arithmetic under
       it: the program formats its numbers itself. */
    *libc.a:printf_fp.o(.text .text.*)
    *libc.a:printf_fphex.o(.text .text.*)
    *libc.a:*2mpn.o(.text .text.*)
    *libc.a:mul_n.o(.text .text.*)
    *libc.a:mul.o(.text .text.*)
    *libc.a:mul_1.o(.text .text.*)
    *libc.a:divrem.o(.text .text.*)
    *libc.a:lshift.o(.text .text.*)
    *libc.a:rshift.o(.text .text.*)
    *libc.a:addmul_1.o(.text .text.*)
    *libc.a:submul_1.o(.text .text.*)
    *libc.a:add_n.o(.text .text.*)
    *libc.a:sub_n.o(.text .text.*)
    *libc.a:cmp.o(.text .text.*)
    *libc.a:reg-modifier.o(.text .text.*)

    /* Buffered streams and the rest of the library's own reports. */
    *libc.a:fileops.o(.text .text.*)
    *libc.a:filedoalloc.o(.text .text.*)
    *libc.a:iofopen.o(.text .text.*)
    *libc.a:iofclose.o(.text .text.*)
    *libc.a:iofputs.o(.text .text.*)
    *libc.a:iofwrite.o(.text .text.*)
    *libc.a:iofgets_u.o(.text .text.*)
    *libc.a:iogetdelim.o(.text .text.*)
    *libc.a:iogetline.o(.text .text.*)
    *libc.a:fputc.o(.text .text.*)
    *libc.a:fprintf.o(.text .text.*)
    *libc.a:fxprintf.o(.text .text.*)
    *libc.a:sprintf.o(.text .text.*)
    *libc.a:iovsprintf.o(.text .text.*)
    *libc.a:asprintf.o(.text .text.*)
    *libc.a:vasprintf.o(.text .text.*)
    *libc.a:assert.o(.text .text.*)
    *libc.a:libc_fatal.o(.text .text.*)
    *libc.a:strerror.o(.text .text.*)
    *libc.a:strerror_l.o(.text .text.*)
    *libc.a:_strerror.o(.text .text.*)
    *libc.a:errlist.o(.text .text.*)
    *libc.a:errname.o(.text .text.*)

    /* Sorting, folders, the environment, processors and profiling. */
    *libc.a:msort.o(.text .text.*)
    *libc.a:qsort.o(.text .text.*)
    *libc.a:getcwd.o(.text .text.*)
    *libc.a:setenv.o(.text .text.*)
    *libc.a:opendir.o(.text .text.*)
    *libc.a:readdir64.o(.text .text.*)
    *libc.a:closedir.o(.text .text.*)
    *libc.a:fdopendir.o(.text .text.*)
    *libc.a:rewinddir.o(.text .text.*)
    *libc.a:closefrom_fallback.o(.text .text.*)
    *libc.a:getsysstats.o(.text .text.*)
    *libc.a:strtol_l.o(.text .text.*)
    *libc.a:strtoul_l.o(.text .text.*)
    *libc.a:tpp.o(.text .text.*)
    *libc.a:profil.o(.text .text.*)
    *libc.a:prof-freq.o(.text .text.*)
  }
}
INSERT AFTER .text;
