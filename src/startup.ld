/* What every run touches outside the sections that the start-up order lays
   out (cmake/startup_layout.py), moved beside what it lays out.
   The code: _init and _fini, and the stubs through which the program
   calls the C library's string functions, go just before .text, where the
   code that a run executes starts, at the start of a 64 KiB block, which
   Linux maps whole at its first fault. */
SECTIONS
{
  .init : ALIGN(0x10000) { KEEP (*(SORT_NONE(.init))) }
  .fini : { KEEP (*(SORT_NONE(.fini))) }
  .iplt : { *(.iplt) }
}
INSERT BEFORE .text;
/* The data: start-up writes the addresses of those string functions into
   .got.plt, which lld puts after .data.rel.ro, on a page that start-up
   writes nothing else to. Before .data.rel.ro it shares the page that
   start-up writes first. */
SECTIONS
{
  .got : { *(.got) }
  .got.plt : { *(.got.plt) }
}
INSERT BEFORE .data.rel.ro;
