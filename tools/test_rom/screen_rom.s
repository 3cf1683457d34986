| A Mega Drive program of our own that draws one still screen with most of what the VDP can show
| at once, then loops forever with the display on, so that an emulator's screenshot and its save
| state of the same moment can be compared with the screen the tool draws from that state:
| - both planes scrolled: per-line horizontal scroll (plane A half a pixel per line, plane B five
|   pixels per eight lines) and per-two-cell vertical scroll, or, assembled with --defsym H32=1,
|   per-cell horizontal scroll and full-screen vertical scroll;
| - the window plane (right-hand columns and top rows, or bottom rows in the H32 variant);
| - patterns in every palette, flipped every way, high and low priority, transparent cells;
| - 32 sprites of sizes 1x1 to 4x4, flipped, in both priorities, overlapping, linked in an order
|   that is not their table order, one partly off the left edge, and a row of 22 small sprites on
|   the same lines, more than a line can show;
| - shadow and highlight: low-priority planes shadowed, sprites of palette 3 whose colours 14
|   and 15 highlight and shadow what lies under them;
| - a backdrop colour that is not colour 0.
| Every pattern and table is computed here; the program reads no data but its own small tables.

        .text
        .globl  _start

_start:
        .long   0x01000000
        .long   reset
        .rept   62
        .long   fault
        .endr

        .org    0x100, 0x20
        .ascii  "SEGA MEGA DRIVE "
        .ascii  "(C)KSTV 2026.DEC"
        .org    0x120, 0x20
        .ascii  "KESTOVA SCREEN TEST ROM"
        .org    0x150, 0x20
        .ascii  "KESTOVA SCREEN TEST ROM"
        .org    0x180, 0x20
        .ascii  "GM 00000000-00"
| build-rom.sh writes the checksum of the words from 0x200 to the end here.
        .word   0
        .ascii  "J"
        .org    0x1A0, 0x20
        .long   0
        .long   rom_end - 1
        .long   0x00FF0000
        .long   0x00FFFFFF
        .org    0x1F0, 0x20
        .ascii  "JUE"
        .org    0x200, 0x20

| VDP command words: write to VRAM at an address, to CRAM, to VSRAM.
        .equ    vram_tiles, 0x40200000          | 0x0020, pattern 1
        .equ    vram_plane_a, 0x40000003        | 0xC000
        .equ    vram_plane_b, 0x60000003        | 0xE000
        .equ    vram_window, 0x70000002         | 0xB000
        .equ    vram_sprites, 0x58000003        | 0xD800
        .equ    vram_hscroll, 0x7C000003        | 0xFC00
        .equ    cram_write, 0xC0000000
        .equ    vsram_write, 0x40000010

        .ifdef  H32
        .equ    window_width, 32                | cells in a window row: 32 in H32, 64 in H40
        .equ    line_sprites, 16
        .else
        .equ    window_width, 64
        .equ    line_sprites, 20
        .endif
        .equ    row_sprites, line_sprites + 2   | two more than a line can show
        .equ    mask_sprite, 10 + row_sprites   | the entry after the row

reset:
        move.w  #0x2700, %sr
        move.b  0xA10001, %d0
        andi.b  #0x0F, %d0
        beq.s   1f
        move.l  #0x53454741, 0xA14000
1:
        lea     0xC00004, %a1
        lea     0xC00000, %a2
        move.w  (%a1), %d0
        lea     vdp_registers, %a0
        moveq   #vdp_register_count - 1, %d7
2:      move.w  (%a0)+, (%a1)
        dbra    %d7, 2b

| All of VRAM to zero first: pattern 0 is the transparent one and the unused tables stay empty.
        move.l  #0x40000000, (%a1)
        moveq   #0, %d0
        move.w  #0x7FFF, %d7
3:      move.w  %d0, (%a2)
        dbra    %d7, 3b

| 64 colours, entry i = (i * 0x0246 + 0x0468) & 0x0EEE.
        move.l  #cram_write, (%a1)
        move.w  #0x0468, %d0
        moveq   #63, %d7
4:      move.w  %d0, %d1
        andi.w  #0x0EEE, %d1
        move.w  %d1, (%a2)
        addi.w  #0x0246, %d0
        dbra    %d7, 4b

| Vertical scroll, per two-cell column c: plane A 5c + 3, plane B -3c - 7 (entries 0 and 1 are
| the full-screen values).
        move.l  #vsram_write, (%a1)
        moveq   #0, %d5
5:      move.w  %d5, %d0
        mulu.w  #5, %d0
        addq.w  #3, %d0
        move.w  %d0, (%a2)
        move.w  %d5, %d0
        mulu.w  #3, %d0
        addq.w  #7, %d0
        neg.w   %d0
        andi.w  #0x3FF, %d0
        move.w  %d0, (%a2)
        addq.w  #1, %d5
        cmpi.w  #20, %d5
        bne.s   5b

| Patterns 1 to 38, row by row, each pixel from the pixel routine.
        move.l  #vram_tiles, (%a1)
        moveq   #1, %d6
6:      moveq   #0, %d5
7:      moveq   #0, %d3
        moveq   #0, %d4
8:      bsr     pixel
        lsl.l   #4, %d3
        or.b    %d0, %d3
        addq.w  #1, %d4
        cmpi.w  #8, %d4
        bne.s   8b
        move.l  %d3, (%a2)
        addq.w  #1, %d5
        cmpi.w  #8, %d5
        bne.s   7b
        addq.w  #1, %d6
        cmpi.w  #39, %d6
        bne.s   6b

| Plane A, 64x32 cells: pattern 0 where (x + y) % 3 != 0, else 1 + (x + 2y) % 15; palette
| (x / 2) % 4; high priority where x / 4 and y / 4 differ in parity; flips from y % 4.
        move.l  #vram_plane_a, (%a1)
        moveq   #0, %d5
10:     moveq   #0, %d4
11:     moveq   #0, %d2
        move.w  %d4, %d0
        move.w  %d5, %d1
        lsr.w   #2, %d0
        lsr.w   #2, %d1
        eor.w   %d1, %d0
        andi.w  #1, %d0
        ror.w   #1, %d0
        or.w    %d0, %d2
        move.w  %d4, %d0
        lsr.w   #1, %d0
        andi.w  #3, %d0
        ror.w   #3, %d0
        or.w    %d0, %d2
        move.w  %d5, %d0
        andi.w  #3, %d0
        moveq   #11, %d1
        lsl.w   %d1, %d0
        or.w    %d0, %d2
        moveq   #0, %d0
        move.w  %d4, %d0
        add.w   %d5, %d0
        divu.w  #3, %d0
        swap    %d0
        tst.w   %d0
        bne.s   12f
        moveq   #0, %d0
        move.w  %d5, %d0
        add.w   %d0, %d0
        add.w   %d4, %d0
        divu.w  #15, %d0
        swap    %d0
        addq.w  #1, %d0
        or.w    %d0, %d2
12:     move.w  %d2, (%a2)
        addq.w  #1, %d4
        cmpi.w  #64, %d4
        bne.s   11b
        addq.w  #1, %d5
        cmpi.w  #32, %d5
        bne.s   10b

| Plane B, 64x32 cells: pattern 0 where (x + 2y) % 5 >= 2, else 1 + (3x + y) % 15; palette
| (y / 4) % 4; high priority where x % 7 == 0; flips from (x / 2) % 4.
        move.l  #vram_plane_b, (%a1)
        moveq   #0, %d5
20:     moveq   #0, %d4
21:     moveq   #0, %d2
        moveq   #0, %d0
        move.w  %d4, %d0
        divu.w  #7, %d0
        swap    %d0
        tst.w   %d0
        bne.s   22f
        ori.w   #0x8000, %d2
22:     move.w  %d5, %d0
        lsr.w   #2, %d0
        andi.w  #3, %d0
        ror.w   #3, %d0
        or.w    %d0, %d2
        move.w  %d4, %d0
        lsr.w   #1, %d0
        andi.w  #3, %d0
        moveq   #11, %d1
        lsl.w   %d1, %d0
        or.w    %d0, %d2
        moveq   #0, %d0
        move.w  %d5, %d0
        add.w   %d0, %d0
        add.w   %d4, %d0
        divu.w  #5, %d0
        swap    %d0
        cmpi.w  #2, %d0
        bhs.s   23f
        moveq   #0, %d0
        move.w  %d4, %d0
        add.w   %d0, %d0
        add.w   %d4, %d0
        add.w   %d5, %d0
        divu.w  #15, %d0
        swap    %d0
        addq.w  #1, %d0
        or.w    %d0, %d2
23:     move.w  %d2, (%a2)
        addq.w  #1, %d4
        cmpi.w  #64, %d4
        bne.s   21b
        addq.w  #1, %d5
        cmpi.w  #32, %d5
        bne.s   20b

| The window, window_width x 32 cells: the striped patterns 16 + (x + y) % 16, palette x % 4,
| high priority on odd rows, mirrored where (x / 4) is odd.
        move.l  #vram_window, (%a1)
        moveq   #0, %d5
30:     moveq   #0, %d4
31:     move.w  %d4, %d2
        add.w   %d5, %d2
        andi.w  #15, %d2
        addi.w  #16, %d2
        move.w  %d4, %d0
        andi.w  #3, %d0
        ror.w   #3, %d0
        or.w    %d0, %d2
        move.w  %d5, %d0
        andi.w  #1, %d0
        ror.w   #1, %d0
        or.w    %d0, %d2
        move.w  %d4, %d0
        lsr.w   #2, %d0
        andi.w  #1, %d0
        moveq   #11, %d1
        lsl.w   %d1, %d0
        or.w    %d0, %d2
        move.w  %d2, (%a2)
        addq.w  #1, %d4
        cmpi.w  #window_width, %d4
        bne.s   31b
        addq.w  #1, %d5
        cmpi.w  #32, %d5
        bne.s   30b

| Horizontal scroll, 256 lines: plane A line / 2, plane B -5 * (line / 8). In the per-cell mode
| of the H32 variant only every eighth line's pair is read.
        move.l  #vram_hscroll, (%a1)
        moveq   #0, %d5
40:     move.w  %d5, %d0
        lsr.w   #1, %d0
        move.w  %d0, (%a2)
        move.w  %d5, %d0
        lsr.w   #3, %d0
        mulu.w  #5, %d0
        neg.w   %d0
        andi.w  #0x3FF, %d0
        move.w  %d0, (%a2)
        addq.w  #1, %d5
        cmpi.w  #256, %d5
        bne.s   40b

| The sprites: the first ten from the table below, then row_sprites 1x1 sprites on lines
| 208-215, linked in table order after them (the last one ends the list), then a sprite at
| x = 0 on lines 124-131, linked between 5 and 3: on those lines it hides sprite 3, which comes
| after it in the list, but not sprite 5, which comes before it.
        move.l  #vram_sprites, (%a1)
        lea     sprites, %a0
        moveq   #sprite_words - 1, %d7
50:     move.w  (%a0)+, (%a2)
        dbra    %d7, 50b
        moveq   #0, %d5
51:     move.w  #208 + 128, (%a2)
        move.w  %d5, %d0
        addi.w  #11, %d0
        cmpi.w  #10 + row_sprites, %d0
        bne.s   52f
        moveq   #0, %d0
52:     move.w  %d0, (%a2)
        move.w  %d5, %d0
        andi.w  #3, %d0
        ror.w   #3, %d0
        add.w   %d5, %d0
        addq.w  #1, %d0
        move.w  %d0, (%a2)
        move.w  %d5, %d0
        mulu.w  #row_spacing, %d0
        addi.w  #128 + 6, %d0
        move.w  %d0, (%a2)
        addq.w  #1, %d5
        cmpi.w  #row_sprites, %d5
        bne.s   51b
        move.w  #124 + 128, (%a2)
        move.w  #3, (%a2)
        move.w  #1, (%a2)
        move.w  #0, (%a2)

| Everything is in place: the display on, then nothing more.
        move.w  #0x8144, (%a1)
done:
        bra.s   done

fault:
        bra.s   fault

| The colour of pixel (x = d4, y = d5) of pattern d6, in d0; uses d1.
| 1-15: the upper-right triangle (x >= y) in colour t, the rest a checkerboard of transparent and
|       colour t ^ 9, so that every flip shows.
| 16-31: stripes, rows y in colour (t + y / 2) % 16, the left column and the bottom row
|       transparent.
| 32-38: colour 14 in the even ones, 15 in the odd ones (the highlight and shadow operators in
|       sprite palette 3), the two right-hand columns transparent.
pixel:
        cmpi.w  #32, %d6
        blo.s   1f
        moveq   #0, %d0
        cmpi.w  #6, %d4
        bhs.s   9f
        moveq   #14, %d0
        btst    #0, %d6
        beq.s   9f
        moveq   #15, %d0
        rts
1:      cmpi.w  #16, %d6
        bhs.s   2f
        move.w  %d6, %d0
        cmp.w   %d5, %d4
        bhs.s   9f
        move.w  %d4, %d1
        add.w   %d5, %d1
        btst    #0, %d1
        bne.s   8f
        eori.w  #9, %d0
        andi.w  #15, %d0
        rts
8:      moveq   #0, %d0
9:      rts
2:      tst.w   %d4
        beq.s   8b
        cmpi.w  #7, %d5
        beq.s   8b
        move.w  %d5, %d0
        lsr.w   #1, %d0
        add.w   %d6, %d0
        andi.w  #15, %d0
        rts

| Mode 5, display off while the tables are written, no interrupts; planes at 0xC000 (A) and
| 0xE000 (B), window at 0xB000, sprites at 0xD800, horizontal scroll at 0xFC00, 64x32 planes,
| backdrop palette 2 colour 5, shadow and highlight on.
vdp_registers:
        .ifdef  H32
| H32; per-cell horizontal scroll and full-screen vertical scroll; the window on rows 24 and on.
        .word   0x8004, 0x8104, 0x8230, 0x832C, 0x8407, 0x856C, 0x8600, 0x8725
        .word   0x8800, 0x8900, 0x8AFF, 0x8B02, 0x8C08, 0x8D3F, 0x8E00, 0x8F02
        .word   0x9001, 0x9100, 0x9298
        .else
| H40; per-line horizontal scroll and per-two-cell vertical scroll; the window right of x = 256
| and above y = 16.
        .word   0x8004, 0x8104, 0x8230, 0x832C, 0x8407, 0x856C, 0x8600, 0x8725
        .word   0x8800, 0x8900, 0x8AFF, 0x8B07, 0x8C89, 0x8D3F, 0x8E00, 0x8F02
        .word   0x9001, 0x9190, 0x9202
        .endif
        .equ    vdp_register_count, (. - vdp_registers) / 2

        .equ    row_spacing, 13

| Sprite table entries: y + 128, size ((width - 1) << 2) + height - 1 and link, attributes
| (priority, palette, flips, first pattern), x + 128. The list runs 0, 4, 2, 6, 1, 5, the
| masking sprite, 3, 7, 9, 8, then 10 and on; where two overlap, the one earlier in the list is
| in front, whatever their places in the table.
        .macro  sprite top, width, height, next, priority, palette, vflip, hflip, first, left
        .word   (\top) + 128
        .word   (((\width) - 1) << 10) + (((\height) - 1) << 8) + (\next)
        .word   ((\priority) << 15) + ((\palette) << 13) + ((\vflip) << 12) + ((\hflip) << 11) + (\first)
        .word   (\left) + 128
        .endm
sprites:
        sprite  40, 4, 4, 4, 0, 1, 0, 0, 1, 40          | 0: 4x4, low, over 1 (earlier in the list)
        sprite  56, 3, 3, 5, 1, 2, 0, 1, 17, 60         | 1: 3x3, mirrored, high
        sprite  100, 2, 2, 6, 1, 0, 1, 0, 5, 100        | 2: 2x2, upside down, high
        sprite  128, 1, 1, 7, 0, 3, 1, 1, 2, 196        | 3: 1x1, both flips, half behind 5
        sprite  60, 4, 2, 2, 0, 3, 0, 0, 14, 150        | 4: 4x2 of operators, palette 3
        sprite  120, 1, 4, mask_sprite, 0, 1, 0, 1, 20, 200 | 5: 1x4, mirrored, low
        sprite  64, 2, 3, 1, 1, 2, 1, 1, 3, 76          | 6: 2x3, both flips, high, over 1
        sprite  180, 3, 1, 9, 1, 0, 0, 0, 24, -8        | 7: 3x1, partly left of the screen
        sprite  170, 2, 2, 10, 0, 3, 0, 0, 32, 232      | 8: 2x2, highlight above shadow, over the window
        sprite  176, 3, 2, 8, 0, 3, 0, 0, 33, 20        | 9: 3x2, shadow above highlight
        .equ    sprite_words, (. - sprites) / 2

        .org    0x1000, 0
rom_end:
