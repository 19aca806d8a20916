// Checks a model with the modasp library and prints its diagnostics as the command line does,
// then the constants it declares.
//
//     check_model MODEL.ma
#include <modasp/modasp.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: check_model MODEL.ma\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();

    modasp::options opt;
    opt.mode = modasp::mode::check;
    modasp::result r = modasp::translate(source, argv[1], opt);
    for (const modasp::diagnostic& d : r.diagnostics) std::cerr << modasp::format(d, source);
    for (const modasp::symbol& s : r.symbols) {
        if (s.kind != modasp::symbol_kind::constant) continue;
        std::cout << s.name << '/' << s.arity << " :: " << s.value_sort << ", line " << s.declaration.line << ", "
                  << s.uses.size() << (s.uses.size() == 1 ? " use\n" : " uses\n");
    }
    return r.status;
}
