/* Keeps the settings block near the start of TRAVLEX.EXE, well inside the
   six-digit positions its position texts can hold. */
SECTIONS
{
  .travlex_config : { KEEP(*(.travlex_config)) }
}
INSERT AFTER .interp;
