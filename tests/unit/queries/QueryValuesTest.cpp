/*
 * Checks query values and their types without any syntax tree: conversion distances, the table of
 * node classes, truth, equality, printing and the graph of the hierarchy. Types are built by class
 * name or by value kind, and values either hold real data or get their payload flag set by hand to
 * stand for a node that is null. The distance, depth and graph cases rest on the same class
 * hierarchy, so a change to the class list shows up in several of them.
 */
#include "queries/QueryValue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvex;

namespace {
// The lookup result is dereferenced unchecked, so name must be a listed class.
QueryType cls(const char *name) { return QueryType::node(*nodeClassByName(name)); }
QueryType kind(QueryValueKind k) { return QueryType::of(k); }
} // namespace

TEST(QueryValues, ConversionDistances) {
  using K = QueryValueKind;
  // A distance of 0 means the same type, each step up to a base adds 1, and -1 means no
  // conversion. CXXMethodDecl reaches NamedDecl in 4 steps through FunctionDecl, DeclaratorDecl
  // and ValueDecl. Integral widens to Floating, but not the other way round.
  const struct {
    QueryType from, to;
    int distance;
  } cases[] = {
      {kind(K::Integral), kind(K::Integral), 0},     {kind(K::Integral), kind(K::Floating), 1},
      {kind(K::Floating), kind(K::Integral), -1},    {kind(K::Boolean), kind(K::Integral), -1},
      {kind(K::Void), kind(K::Void), 0},             {kind(K::Empty), kind(K::Empty), 0},
      {cls("CXXMethodDecl"), cls("FunctionDecl"), 1}, {cls("CXXMethodDecl"), cls("DeclaratorDecl"), 2},
      {cls("CXXMethodDecl"), cls("NamedDecl"), 4},   {cls("CXXMethodDecl"), cls("Decl"), 5},
      {cls("CXXMethodDecl"), cls("ASTNode"), 6},     {cls("FunctionDecl"), cls("CXXMethodDecl"), -1},
      {cls("ASTNode"), cls("Decl"), -1},             {cls("ASTNode"), cls("ASTNode"), 0},
      {cls("IntegerLiteral"), cls("Stmt"), 3},       {cls("CaseStmt"), cls("Stmt"), 2},
      {QueryType{K::ASTNode, std::nullopt}, cls("Decl"), -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(conversionDistance(c.from, c.to), c.distance)
        << queryTypeName(c.from) << " -> " << queryTypeName(c.to);
}

TEST(QueryValues, HierarchyDepthsAndNames) {
  // Class numbers run from 0 to 133, so the last name checked below sits at count minus one.
  EXPECT_EQ(kAstNodeClassCount, 134u);
  EXPECT_STREQ(nodeClassName(0), "ASTNode");
  EXPECT_STREQ(nodeClassName(133), "UserDefinedLiteral");
  EXPECT_EQ(nodeClassDepth(kDeclClass), 1u);
  // The steps down from ASTNode are Decl, NamedDecl, TypeDecl, TagDecl, RecordDecl, CXXRecordDecl,
  // ClassTemplateSpecializationDecl and then this class, which makes 8.
  EXPECT_EQ(nodeClassDepth(*nodeClassByName("ClassTemplatePartialSpecializationDecl")), 8u);
  unsigned deepest = 0;
  for (AstNodeClass c = 1; c < kAstNodeClassCount; ++c)
    deepest = std::max(deepest, nodeClassDepth(c));
  // The graph test below relies on this depth when it splits at 8.
  EXPECT_EQ(deepest, 8u);
  EXPECT_EQ(queryTypeName(QueryType::of(QueryValueKind::Location)), "Location");
  EXPECT_EQ(queryTypeName(cls("NamedDecl")), "NamedDecl");
}

TEST(QueryValues, TruthEqualityAndPrinting) {
  // Truth asks whether there is a value, not what it is: 0, "" and void are true. Of the values
  // here, only the empty one and the Boolean false are false.
  EXPECT_TRUE(queryValueIsTrue(QueryValue::ofIntegral(0)));
  EXPECT_FALSE(queryValueIsTrue(QueryValue()));
  EXPECT_FALSE(queryValueIsTrue(QueryValue::ofBoolean(false)));
  EXPECT_TRUE(queryValueIsTrue(QueryValue::ofVoid()));
  EXPECT_TRUE(queryValueIsTrue(QueryValue::ofString("")));

  QueryValue nan = QueryValue::ofFloating(std::nan(""));
  // Floating values compare as in IEEE arithmetic: NaN differs from itself, and the two zeros are
  // equal.
  EXPECT_FALSE(queryValuesEqual(nan, nan));
  EXPECT_TRUE(queryValuesEqual(QueryValue::ofFloating(0.0), QueryValue::ofFloating(-0.0)));
  EXPECT_TRUE(queryValuesEqual(QueryValue::ofString("ab"), QueryValue::ofString("ab")));
  // Equality does not convert, although Integral can be passed where Floating is wanted.
  EXPECT_FALSE(queryValuesEqual(QueryValue::ofIntegral(1), QueryValue::ofFloating(1.0)));
  QueryValue noNode = QueryValue::none(QueryType::node(0));
  // Marks the value as present while its node stays null. Such a value equals nothing, not even
  // itself.
  noNode.hasPayload = true;
  EXPECT_FALSE(queryValuesEqual(noNode, noNode));

  EXPECT_EQ(formatQueryValue(QueryValue::none(QueryType::of(QueryValueKind::Integral))), "<None>");
  // Six decimals are printed even for a whole number, which tells 1.0 from the Integral 1.
  EXPECT_EQ(formatQueryValue(QueryValue::ofFloating(1)), "1.000000");
  EXPECT_EQ(formatQueryValue(QueryValue::ofFloating(2.5)), "2.500000");
  EXPECT_EQ(formatQueryValue(QueryValue::ofIntegral(-7)), "-7");
  EXPECT_EQ(formatQueryValue(QueryValue::ofBoolean(true)), "true");
  // This call has no AST context. The same invalid location printed with one reads "<Invalid
  // Location>".
  EXPECT_EQ(formatQueryValue(QueryValue::ofLocation({})), "<Unknown Location>");
  QueryValue record = QueryValue::none(cls("CXXRecordDecl"));
  record.hasPayload = true;
  // With no node to ask, the class comes from the value's type. Without a class there, as below,
  // the text is "<Node>".
  EXPECT_EQ(formatQueryValue(record), "<CXXRecordDecl>");
  QueryValue generic = QueryValue::none(QueryType{QueryValueKind::ASTNode, std::nullopt});
  generic.hasPayload = true;
  EXPECT_EQ(formatQueryValue(generic), "<Node>");
}

TEST(QueryValues, HierarchyGraph) {
  std::string first, second;
  // The first argument is the depth at which the graph is split: at 0 the first graph holds the
  // root alone and the second everything below it.
  writeAstNodeHierarchyGraph(0, first, second);
  const std::string header = "digraph astnodetree {\n"
                             "graph[rankdir=LR, center=true, margin=0.1, nodesep=0.1, ranksep=0.8]\n"
                             "node[shape=box, fontsize=6, width=0.15, height=0.23, "
                             "lblstyle=\"font=\\sffamily\\fontfamily{qhvc}\\selectfont\\tiny\"]\n"
                             "edge[arrowsize=0.6, arrowhead=vee]\n";
  EXPECT_EQ(first, header + "\"0\" [label=\"ASTNode\"]\n}\n");
  // The parent is repeated as a dashed node with the suffix "_asparent", which keeps it apart from
  // node 11 itself, also part of this graph.
  EXPECT_TRUE(second.starts_with(header + "\"11_asparent\" [label=\"Decl\" style=\"dashed\"]\n\"11_asparent\" -> \"1\"\n"
                     "\"1\" [label=\"AccessSpecDecl\" style=\"fill=green!10\"]\n"))
      << second;
  EXPECT_NE(second.find("\"0_asparent\" [label=\"ASTNode\" style=\"dashed\"]\n\"0_asparent\" -> \"11\"\n"),
            std::string::npos);
  // The fill depends on the family: violet for this expression, red for the goto statement, green
  // for the declaration above.
  EXPECT_NE(second.find("\"118\" [label=\"FloatingLiteral\" style=\"fill=violet!10\"]"), std::string::npos);
  EXPECT_NE(second.find("\"65\" [label=\"GotoStmt\" style=\"fill=red!10\"]"), std::string::npos);
  writeAstNodeHierarchyGraph(8, first, second);
  // No class is deeper than 8, so only the header and the closing brace remain.
  EXPECT_EQ(second, header + "}\n");
}
