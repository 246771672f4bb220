; demo.nes: a small NROM-128 cartridge for marvoc's example directory.
; It waits for the picture unit to warm up, clears RAM, loads a palette, clears the first name
; table, writes "HELLO NES" in the middle of the screen, turns the background on, and then,
; once a second (every 64 frames), steps the backdrop colour through four colours from its
; vertical-blank handler.
; Build: examples/src/build.sh (ca65 and ld65 from cc65).

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
APU_DMC   = $4010
APU_FRAME = $4017

.segment "HEADER"
    .byte "NES", $1A
    .byte 1                 ; one 16 KB program bank
    .byte 1                 ; one 8 KB video bank
    .byte $01               ; vertical mirroring, mapper 0
    .byte $00
    .byte 0, 0, 0, 0, 0, 0, 0, 0

.segment "ZEROPAGE"
frames:   .res 1
backdrop: .res 1

.segment "CODE"
reset:
    sei
    cld
    ldx #$40
    stx APU_FRAME           ; no frame interrupts
    ldx #$FF
    txs
    inx                     ; X = 0
    stx PPUCTRL             ; no NMI yet
    stx PPUMASK             ; rendering off
    stx APU_DMC             ; no DMC interrupts

    bit PPUSTATUS           ; first vertical blank
@wait1:
    bit PPUSTATUS
    bpl @wait1

    lda #0                  ; clear the 2 KB of work RAM
@clear:
    sta $0000,x
    sta $0100,x
    sta $0200,x
    sta $0300,x
    sta $0400,x
    sta $0500,x
    sta $0600,x
    sta $0700,x
    inx
    bne @clear

@wait2:                     ; second vertical blank: the picture unit is ready
    bit PPUSTATUS
    bpl @wait2

    lda #$3F                ; background palette at $3F00
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
@palette:
    lda palette,x
    sta PPUDATA
    inx
    cpx #4
    bne @palette

    lda #$20                ; the first name table and its attribute table, 1 KB: video
    sta PPUADDR             ; memory holds anything at power-on, so every tile is set to the
    lda #$00                ; blank tile 0 and every attribute to palette 0
    sta PPUADDR
    ldx #4
    ldy #0
@names:
    sta PPUDATA
    iny
    bne @names
    dex
    bne @names

    lda #$21                ; row 14, column 11 of the first name table
    sta PPUADDR
    lda #$CB
    sta PPUADDR
    ldy #0
@message:
    lda message,y
    beq @shown
    sta PPUDATA
    iny
    jmp @message
@shown:

    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #%10000000          ; NMI on at every vertical blank
    sta PPUCTRL
    lda #%00001010          ; background on, also in the leftmost column
    sta PPUMASK

forever:
    jmp forever

nmi:
    pha
    txa
    pha
    inc frames
    lda frames
    and #$3F
    bne @done
    lda backdrop            ; next of the four backdrop colours
    clc
    adc #1
    and #3
    sta backdrop
    tax
    bit PPUSTATUS
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda backdrops,x
    sta PPUDATA
    lda #0                  ; writing the address moved the scroll: put it back, and
    sta PPUSCROLL           ; select the first name table again (the address $3F00 left
    sta PPUSCROLL           ; the fourth one selected)
    lda #%10000000
    sta PPUCTRL
@done:
    pla
    tax
    pla
irq:
    rti

.segment "RODATA"
palette:   .byte $0F, $30, $10, $00
backdrops: .byte $0F, $01, $09, $06
; tile numbers: 1 H, 2 E, 3 L, 4 O, 5 N, 6 S, 0 blank; a zero ends the message
message:   .byte 1, 2, 3, 3, 4, 7, 5, 2, 6, 0

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CHARS"
; Each tile: eight rows of the low bit plane, then eight rows of the high plane (all zero, so a
; set pixel has colour 1).
.macro tile r0, r1, r2, r3, r4, r5, r6, r7
    .byte r0, r1, r2, r3, r4, r5, r6, r7
    .byte 0, 0, 0, 0, 0, 0, 0, 0
.endmacro
    tile $00, $00, $00, $00, $00, $00, $00, $00   ; 0 blank
    tile $C6, $C6, $C6, $FE, $C6, $C6, $C6, $00   ; 1 H
    tile $FE, $C0, $C0, $FC, $C0, $C0, $FE, $00   ; 2 E
    tile $C0, $C0, $C0, $C0, $C0, $C0, $FE, $00   ; 3 L
    tile $7C, $C6, $C6, $C6, $C6, $C6, $7C, $00   ; 4 O
    tile $C6, $E6, $F6, $DE, $CE, $C6, $C6, $00   ; 5 N
    tile $7C, $C6, $C0, $7C, $06, $C6, $7C, $00   ; 6 S
    tile $00, $00, $00, $00, $00, $00, $00, $00   ; 7 blank between the words
