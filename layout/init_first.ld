/* What start-up runs first, then .text, which the order lays out, from a
   64 KiB boundary: the code of a run then lies in as few blocks as it can. */
SECTIONS
{
  .init ALIGN(0x10000) : { KEEP (*(SORT_NONE(.init))) }
  .fini : { KEEP (*(SORT_NONE(.fini))) }
  .iplt : { *(.iplt) }
}
INSERT BEFORE .text;
