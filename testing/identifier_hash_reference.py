# frq-count's identifier hash (count/identifier_table.h, IdentifierHash)
# evaluated from its definition with Python's integers, for the known
# answers of count/identifier_table_test.cc:
#
#   python3 testing/identifier_hash_reference.py
#
# fold(a, b): the 128-bit product a * b, its low and high 64 bits xored.
# Words are read little-endian. An identifier of up to 16 bytes gives two
# words: 8..16 bytes its first and last 8; 4..7 bytes (first 4 << 32) | last
# 4; 1..3 bytes b[0] << 16 | b[size // 2] << 8 | b[size - 1]; none 0, 0.
# A longer one folds each leading 16 bytes into the running word, then
# takes its last 16 bytes.
M = (1 << 64) - 1
S0, S1, S2 = 0x9E3779B97F4A7C15, 0xBF58476D1CE4E5B9, 0x94D049BB133111EB

def fold(a, b):
    p = a * b
    return (p & M) ^ (p >> 64)

def word(b, at, n=8):
    return int.from_bytes(b[at:at + n], 'little')

def identifier_hash(k0, k1, b):
    size = len(b)
    running = k0 ^ S0
    first = last = 0
    if 8 <= size <= 16:
        first, last = word(b, 0), word(b, size - 8)
    elif 4 <= size < 8:
        first = word(b, 0, 4) << 32 | word(b, size - 4, 4)
    elif 0 < size < 4:
        first = b[0] << 16 | b[size // 2] << 8 | b[size - 1]
    elif size > 16:
        at = 0
        while size - at > 16:
            running = fold(word(b, at) ^ k1 ^ S1, word(b, at + 8) ^ running)
            at += 16
        first, last = word(b, size - 16), word(b, size - 8)
    folded = fold(first ^ k1 ^ S1, last ^ running)
    return fold(folded ^ S2, k1 ^ S0 ^ size)

K0, K1 = 0x0706050403020100, 0x0F0E0D0C0B0A0908
for n in (0, 1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 32, 33, 63):
    print(n, '0x%016X' % identifier_hash(K0, K1, bytes(range(n))),
          '0x%016X' % identifier_hash(0, 0, bytes(range(n))))
print('text', '0x%016X' % identifier_hash(K0, K1, b'restart 17 optimum 3f9a0c11'))
