# Made by bench/bench.py; rerun from this folder with: gnuplot chart.gp
set terminal pngcairo size 2100,1440 font 'sans,10'
set output 'chart.png'
set multiplot layout 3,6 title 'bars: warm medians, whiskers: warm min-max, x: cold run' font ',12'
set tmargin 5
set style fill solid 0.6 border -1
set boxwidth 0.6
set xrange [-0.6:2.6]
set yrange [0:*]
set grid ytics
set xtics nomirror

set title "exec -> window first painted"; set ylabel "ms"
plot 'chart.dat' index 0 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 0 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 0 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "exec -> mini page loaded"; set ylabel "ms"
plot 'chart.dat' index 1 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 1 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 1 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "exec -> mini page on screen (its pixels, read from the screen)"; set ylabel "ms"
plot 'chart.dat' index 2 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 2 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 2 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "exec -> mini page's first frame after load (the page's own count)"; set ylabel "ms"
plot 'chart.dat' index 3 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 3 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 3 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "process tree footprint (distinct resident pages), 3 s after load"; set ylabel "MiB"
plot 'chart.dat' index 4 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 4 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 4 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "resident anonymous + shared memory, summed"; set ylabel "MiB"
plot 'chart.dat' index 5 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 5 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 5 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "process tree PSS, 3 s after load"; set ylabel "MiB"
plot 'chart.dat' index 6 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 6 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 6 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "PSS: anonymous + shared-memory part"; set ylabel "MiB"
plot 'chart.dat' index 7 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 7 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 7 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "game link -> game page loaded"; set ylabel "ms"
plot 'chart.dat' index 8 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 8 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 8 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "game link -> game page on screen (its pixels, any rest)"; set ylabel "ms"
plot 'chart.dat' index 9 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 9 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 9 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "game link -> game page on screen, 0 s rest"; set ylabel "ms"
plot 'chart.dat' index 10 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 10 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 10 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "game link -> game page's first frame after load (the page's own count, any rest)"; set ylabel "ms"
plot 'chart.dat' index 11 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 11 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 11 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "game link -> game page's first frame after load, 0 s rest"; set ylabel "ms"
plot 'chart.dat' index 12 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 12 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 12 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
set title "game link -> game window first painted"; set ylabel "ms"
plot 'chart.dat' index 13 using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \
     '' index 13 using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \
     '' index 13 using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle
unset multiplot
