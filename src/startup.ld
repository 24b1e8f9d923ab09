/* The code that every run executes outside .text, beside the start of
   .text, where the release build puts the code that a run executes
   (src/startup.order): _init and _fini, and the stubs through which the
   program calls the C library's string functions. */
SECTIONS
{
  .init : { KEEP (*(SORT_NONE(.init))) }
  .fini : { KEEP (*(SORT_NONE(.fini))) }
  .iplt : { *(.iplt) }
}
INSERT BEFORE .text;
