; Photoshop documents written by GIMP's exporter, each with GIMP's own flattened rendering of
; the same image as the reference PNG. Run in the fixture folder by make-fixtures.sh:
;   gimp-console -i -d -f -b - < make-gimp-fixtures.scm

(define (load name) (car (gimp-file-load RUN-NONINTERACTIVE name name)))

(define (save-psd img name)
  (file-psd-save RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img)) name name 1 0))

; The visible layers merged into one, transparency kept, written as PNG.
(define (save-rendering img name)
  (let* ((copy (car (gimp-image-duplicate img)))
         (merged (car (gimp-image-merge-visible-layers copy CLIP-TO-IMAGE))))
    (gimp-layer-resize-to-image-size merged)
    (file-png-save2 RUN-NONINTERACTIVE copy merged name name 0 9 0 0 0 0 0 0 0)))

(define (save-both img name)
  (save-psd img name)
  (save-rendering img (string-append name ".ref.png")))

; A saved selection in an opaque picture.
(let ((img (load "source.ppm")))
  (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 30 20 90 70)
  (gimp-selection-save img)
  (gimp-selection-none img)
  (save-both img "selection.psd"))

; Transparency blended against white in the merged image, 8 and 16 bits, and with a saved
; selection after the transparency.
(let ((img (load "source-alpha.png")))
  (save-both img "matted.psd")
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE 10 10 60 50)
  (gimp-selection-save img)
  (gimp-selection-none img)
  (save-both img "matted-selection.psd"))
(let ((img (load "source-alpha.png")))
  (gimp-image-convert-precision img PRECISION-U16-GAMMA)
  (save-both img "matted16.psd"))

;;; Layers of every kind the loader composites, in modes that blend as Photoshop's do.
(define (add-layer img parent name width height x y mode opacity)
  (let ((layer (car (gimp-layer-new img width height RGBA-IMAGE name opacity mode))))
    (gimp-image-insert-layer img layer parent -1)
    (gimp-layer-set-offsets layer x y)
    (plug-in-plasma RUN-NONINTERACTIVE img layer (+ width height) 1.5)
    layer))

; Cuts everything outside an ellipse of the layer away.
(define (keep-ellipse img layer)
  (let ((x (car (gimp-drawable-offsets layer)))
        (y (cadr (gimp-drawable-offsets layer))))
    (gimp-image-select-ellipse img CHANNEL-OP-REPLACE x y
                               (car (gimp-drawable-width layer)) (car (gimp-drawable-height layer)))
    (gimp-selection-invert img)
    (gimp-drawable-edit-clear layer)
    (gimp-selection-none img)))

; A mask fading from shown (left) to hidden (right).
(define (add-fading-mask layer)
  (let ((mask (car (gimp-layer-create-mask layer ADD-MASK-WHITE))))
    (gimp-layer-add-mask layer mask)
    (gimp-context-set-foreground '(255 255 255))
    (gimp-context-set-background '(0 0 0))
    (gimp-context-set-gradient-fg-bg-rgb)
    (gimp-drawable-edit-gradient-fill mask GRADIENT-LINEAR 0 FALSE 1 0 FALSE
                                      0 0 (car (gimp-drawable-width layer)) 0)))

(define (make-layered precision name)
  (let ((img (load "source.ppm")))
    (if (not (= precision (car (gimp-image-get-precision img))))
        (gimp-image-convert-precision img precision))
    ; Dodge and burn magnify any rounding of what lies below them: they go first, on the picture.
    (add-layer img 0 "hard light" 50 25 10 95 LAYER-MODE-HARDLIGHT-LEGACY 100)
    (add-layer img 0 "dodge" 40 30 5 40 LAYER-MODE-DODGE-LEGACY 85)
    (add-layer img 0 "burn" 45 35 110 50 LAYER-MODE-BURN-LEGACY 100)
    (keep-ellipse img (add-layer img 0 "normal" 90 70 20 15 LAYER-MODE-NORMAL-LEGACY 70))
    (add-fading-mask (add-layer img 0 "multiply" 100 60 50 50 LAYER-MODE-MULTIPLY-LEGACY 100))
    (add-layer img 0 "screen" 60 90 100 10 LAYER-MODE-SCREEN-LEGACY 80)
    (add-layer img 0 "over the edge" 70 50 -20 -10 LAYER-MODE-DIFFERENCE-LEGACY 100)
    (keep-ellipse img (add-layer img 0 "darken" 50 50 5 70 LAYER-MODE-DARKEN-ONLY-LEGACY 100))
    (define lighten (add-layer img 0 "lighten" 40 40 120 80 LAYER-MODE-LIGHTEN-ONLY-LEGACY 90))
    (add-layer img 0 "addition" 30 30 70 5 LAYER-MODE-ADDITION-LEGACY 100)
    (add-layer img 0 "subtract" 30 30 130 90 LAYER-MODE-SUBTRACT-LEGACY 100)
    (gimp-item-set-visible (add-layer img 0 "hidden" 161 121 0 0 LAYER-MODE-NORMAL-LEGACY 100) FALSE)
    (let ((hidden-group (car (gimp-layer-group-new img)))
          (group (car (gimp-layer-group-new img))))
      (gimp-image-insert-layer img hidden-group 0 -1)
      (add-layer img hidden-group "in a hidden group" 100 100 10 10 LAYER-MODE-NORMAL-LEGACY 100)
      (gimp-item-set-visible hidden-group FALSE)
      (gimp-image-insert-layer img group 0 -1)
      (keep-ellipse img (add-layer img group "in a group" 50 40 90 60 LAYER-MODE-NORMAL-LEGACY 100)))
    (save-both img name)
    ; The layer "lighten" does not overlap "darken" below it: clipped to it, it would vanish.
    (gimp-item-set-visible lighten FALSE)
    (save-rendering img (string-append name ".unlit.png"))))

(make-layered PRECISION-U8-GAMMA "layers.psd")
(make-layered PRECISION-U16-GAMMA "layers16.psd")

(gimp-quit 0)
