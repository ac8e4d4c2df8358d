aff=Z:\usr\share\hunspell\en_US.aff
dic=Z:\usr\share\hunspell\en_US.dic
