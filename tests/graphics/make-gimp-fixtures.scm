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

(gimp-quit 0)
