// Does nothing: the program exists to be linked. Every object of one layer's library is linked in
// with only the libraries that layer names, so a call into a layer above it (which no include
// check sees) leaves an undefined symbol and the build fails.
int main() {
    return 0;
}
