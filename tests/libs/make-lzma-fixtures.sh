#!/bin/sh
# Makes the packed files the LZMA tests unpack: make-lzma-fixtures.sh FOLDER
# Each NAME gets NAME.lzma, packed by xz in the LZMA-alone format (unknown size,
# end marker).
set -e
folder=$1
mkdir -p "$folder"
cd "$folder"

: > empty
printf 'Small text\r\nwith two lines\r\n' > small.txt
seq 1 400000 > counting.txt
head -c 3145728 /dev/urandom > random.bin
cat random.bin counting.txt random.bin > mixed.bin

for name in empty small.txt counting.txt random.bin; do
    xz --format=lzma --stdout "$name" > "$name.lzma"
done
# A small dictionary makes the window wrap around many times; unusual literal
# and position settings exercise the other property values.
xz --format=lzma --stdout --lzma1=preset=6,dict=64KiB mixed.bin > mixed.bin.lzma
cp counting.txt properties.txt
xz --format=lzma --stdout --lzma1=preset=1,lc=0,lp=4,pb=0 properties.txt > properties.txt.lzma
